#pragma once

#include <string>
#include <utility>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// A server's announcement, with its links. Closing it marks it as viewed.
class AnnouncementDialog final : public Dialog {
public:
    /// Installs the handler behind the announcements.
    static void Init();
    /// Does nothing while one is open.
    static void ShowAnnouncement(const std::string& html, int announcementID);
    /// Rich text, and the addresses of its links in order. Text that is not well formed comes back as it stands.
    static std::pair<std::string, std::vector<std::string>> ConvertFromHTMLToRichText(const std::string& raw);

    AnnouncementDialog(StackRef stack, std::string announcementStr, int announcementID);

    engine::LabelRef MainLabel;

private:
    void Build() override;
    void Close() override;
    void LinkClicked(std::size_t index) const;

    std::string _text;
    std::vector<std::string> _links;
    int _announcementID;
};

}  // namespace quorvel
