#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// On a label whose text has link tags: one target for each tag, in order. A target runs inside the game, or opens
/// its address outside it.
class ExternalRichTextLink final : public engine::Component {
public:
    /// Exactly one of the two.
    struct Link {
        Link(Action callback, std::optional<std::string> absoluteUrl);

        /// Inside the game when the deep links know the address, and outside it otherwise.
        static Link Create(StackRef stack, const std::string& address);

        Action Callback;
        std::optional<std::string> AbsoluteUrl;
    };

    std::vector<Link> Links;

    /// Opens the target of the link at that place among the label's links, if it has one.
    void LinkClicked(std::size_t index) const;

private:
    void OnAttach() override;
};

/// On a label whose links its owner handles: a click tells the link's place among them.
class RichTextLink final : public engine::Component {
public:
    std::function<void(std::size_t index)> LinkClicked;

private:
    void OnAttach() override;
};

/// The whole address of a link: one without a scheme is on the game's own site.
std::string FullAddress(std::string_view link);

/// Makes a whole button a link to an address; one without a scheme is on the game's own site.
class ExternalLinkButton final : public engine::Component {
public:
    std::string Url;
    bool OpensInNewWindow = true;

    void Init(std::string url, bool opensInNewWindow = true);
    std::string ActualUrl() const;
    bool CanClick() const;

private:
    void OnAttach() override;
};

namespace Utility {

/// Whether the address is on one of the game's own hosts, or one below them. The host is compared, not the text.
bool IsOwnAddress(const std::string& url);
/// Whether the address leads anywhere: a whole one, or one below the web site that is set. Without a web site or
/// wiki, the buttons that lead to their pages are not shown.
bool CanOpen(const std::string& url);
/// Whether it is a whole web address, http or https with a host: what an address from the server may be before it
/// is handed to the browser.
bool IsWebAddress(std::string_view url);

}  // namespace Utility

}  // namespace quorvel
