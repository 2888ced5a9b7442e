/*
 * Shows a server announcement by turning its HTML into the engine's rich text. Init installs
 * ShowAnnouncement as the handler, and AnnouncementVM calls it with the markup and an ID. The
 * constructor converts the markup into a text and a separate list of addresses; a click then
 * reports only a link's index, which LinkClicked looks up in that list. The order of the two must
 * therefore agree. Closing records the ID as viewed.
 */
#include "client/shell/notices/announcement_dialog.hpp"

#include <pugixml.hpp>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/notices/announcement_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Kept in the run state, so that a single dialog is tracked across all tabs.
struct State {
    Handle<AnnouncementDialog> CurrentOpt;
};

// Walks the tree depth first and appends to Text and Links as it goes, so the link at index n in
// the text has its address at Links[n]. The results accumulate, so each conversion needs a fresh
// converter.
class Converter {
public:
    void Walk(const pugi::xml_node& node) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                std::string text = child.value();
                // Line breaks in the source are dropped, so only a `br` starts a new line. What
                // remains is made literal, so that it cannot act as a rich text tag.
                std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
                Text += RichTextUtility::Literal(text);
            } else if (child.type() == pugi::node_element) {
                Element(child);
            }
        }
    }

    std::string Text;
    std::vector<std::string> Links;

private:
    void Element(const pugi::xml_node& element) {
        const std::string_view name = element.name();
        // A size is a number, and nothing else may reach the tag.
        const std::optional<int> size =
            name == "font" ? SharedUtility::TryParseInt(element.attribute("size").value()) : std::nullopt;
        // A font of size 20 becomes `<size=20>`. One without a numeric size writes neither the
        // opening nor the closing tag, which keeps the pair balanced.
        const bool sized = size.has_value();
        if (name == "br") {
            Text += "\n";
        } else if (name == "a") {
            // Added even when the href is missing, in which case pugixml yields an empty string.
            // Skipping it would shift the index of the links after it.
            Links.emplace_back(element.attribute("href").value());
            Text += ZkUtility::RichTextLinkPrefix(Utility::ColorToHexString(Theme::kPostLink.ToBytes()));
        } else if (name == "i") {
            Text += "<i>";
        } else if (sized) {
            Text += fmt::format("<size={}>", *size);
        }
        // The children go between the opening and closing tags. An element not handled here loses
        // its tags but keeps its content.
        Walk(element);
        if (name == "a") {
            Text += ZkUtility::RichTextLinkPostfix;
        } else if (name == "i") {
            Text += "</i>";
        } else if (sized) {
            Text += "</size>";
        }
    }
};

}  // namespace

void AnnouncementDialog::Init() {
    AnnouncementVM::Init(ShowAnnouncement);
    ServerInfoVM::Get().CheckAnnouncementOpt = AnnouncementVM::Check;
    // What was seen is kept per player.
    App().SignInChanged.Add([] { AnnouncementVM::Reset(); });
}

void AnnouncementDialog::ShowAnnouncement(const std::string& html, int announcementID) {
    // Nothing here clears the handle after closing; the check relies on it testing false once the
    // dialog is gone. An announcement that comes while one is open, or before there is a tab, is
    // dropped and not queued.
    Handle<AnnouncementDialog>& current = RunState<State>().CurrentOpt;
    SceneController* last = SceneControllers::LastOpt();
    if (current || !last) {
        return;
    }
    current = ShowDialog<AnnouncementDialog>(last->PersistantDialogs(), last->Stack(), html, announcementID);
}

std::pair<std::string, std::vector<std::string>> AnnouncementDialog::ConvertFromHTMLToRichText(const std::string& raw) {
    pugi::xml_document document;
    // XML needs a single top element, while an announcement may be plain text or several elements
    // side by side. It must also be well formed: "a<br>b" leaves the `br` unclosed, so the whole
    // text is shown literally, tags included, and without links.
    const std::string wrapped = "<root>" + raw + "</root>";
    if (!document.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default)) {
        LoggingVM::Log("AnnouncementDialog", "Announcement is not well formed, showing it as it stands");
        return {RichTextUtility::Literal(raw), {}};
    }
    Converter converter;
    converter.Walk(document.child("root"));
    return {std::move(converter.Text), std::move(converter.Links)};
}

AnnouncementDialog::AnnouncementDialog(StackRef stack, std::string announcementStr, int announcementID)
    : Dialog(stack), _announcementID(announcementID) {
    std::tie(_text, _links) = ConvertFromHTMLToRichText(announcementStr);
}

void AnnouncementDialog::Build() {
    DialogWindow("Announcement", Paragraph(MainLabel, _text).With<LinkHandler>(),
                 Actions(PrimaryButton("Close", [this] { Close(); })));
    // The handler was attached to the label while the window was built, so it can be required only
    // now. The link's text is ignored, as the index alone finds the address.
    MainLabel->Owner().Require<LinkHandler>().Clicked.Add(
        [this](const std::string&, std::size_t index) { LinkClicked(index); });
}

// Overrides the dialog's own Close, so that closing through it also marks the announcement as
// viewed.
void AnnouncementDialog::Close() {
    AnnouncementVM::RegisterViewedAnnouncement(_announcementID);
    CloseDialog();
}

// Ignores an index without an address and a link whose href was empty. An address such as "/Forum"
// gets the web site's root in front, and one that does not start with a slash is followed
// unchanged.
void AnnouncementDialog::LinkClicked(std::size_t index) const {
    if (index >= _links.size() || _links[index].empty()) {
        return;
    }
    const std::string& address = _links[index];
    Utility::FollowLink(Stack(), address.starts_with('/') ? ZkUtility::WebSiteRoot() + address : address);
}

}  // namespace quorvel
