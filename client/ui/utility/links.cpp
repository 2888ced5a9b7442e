/*
 * Decides where a link leads and carries out the click. Addresses on the game's own domains, and
 * those that do not begin with http, are first offered to the shell's deep links; what these do
 * not take is opened in the browser. Rich text keeps one target for each tag and finds it by
 * index, while a link button stores its address as given and completes it with the site's root
 * whenever it is needed.
 */
#include "client/ui/utility/links.hpp"

#include <algorithm>

#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Gives the host in lower case, or nothing without a scheme. After the scheme, "User@Host:80/path"
// becomes "host".
std::string HostOf(const std::string& url) {
    const std::string lowered = ToLower(url);
    const std::size_t scheme = lowered.find("://");
    if (scheme == std::string::npos) {
        return {};
    }
    std::string authority = lowered.substr(scheme + 3);
    // The path goes first, so that an '@' or ':' in a path or query is not taken for part of the
    // host. The user part goes before the port, as it may hold a colon of its own.
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    return authority.substr(0, authority.find(':'));
}

void Tick(const Component& component) {
    Shell().ButtonTick.Raise(component.Owner().Name() + ".OnPointerClick");
}

}  // namespace

bool Utility::IsOwnAddress(const std::string& url) {
    const std::string host = HostOf(url);
    if (host.empty()) {
        return false;
    }
    return std::ranges::any_of(Deployment().OwnDomains, [&](const std::string& domain) {
        const std::string own = ToLower(domain);
        // The added dot keeps out names that merely end alike: for "a.test", "x.a.test" matches
        // and "xa.test" does not.
        return host == own || (host.size() > own.size() && host.ends_with("." + own));
    });
}

ExternalRichTextLink::Link::Link(Action callback, std::optional<std::string> absoluteUrl)
    : Callback(std::move(callback)), AbsoluteUrl(std::move(absoluteUrl)) {
    // LinkClicked tests only the address and then calls the callback without a check, so it relies
    // on one of them being there.
    Assert::Fatal(!(Callback && AbsoluteUrl), "Cannot pass both");
    Assert::Fatal(Callback || AbsoluteUrl, "Must pass at least one");
}

ExternalRichTextLink::Link ExternalRichTextLink::Link::Create(StackRef stack, const std::string& address) {
    // A foreign http address skips the deep links altogether. An own one that yields no actions
    // falls through to the browser.
    if (!ToLower(address).starts_with("http") || Utility::IsOwnAddress(address)) {
        std::vector<Action> actions = Shell().ParseUrl(stack, address, false);
        if (!actions.empty()) {
            return Link(
                [actions = std::move(actions)] {
                    for (const Action& action : actions) {
                        action();
                    }
                },
                std::nullopt);
        }
    }
    return Link({}, address);
}

void ExternalRichTextLink::OnAttach() {
    Owner().GetOrAdd<LinkHandler>().Clicked.Add(*this,
                                                [this](const std::string&, std::size_t index) { LinkClicked(index); });
}

void ExternalRichTextLink::LinkClicked(std::size_t index) const {
    // The label may have more tags than targets; a click on one without a target does nothing, not
    // even the tick.
    if (index >= Links.size()) {
        return;
    }
    Tick(*this);
    const Link& link = Links[index];
    if (link.AbsoluteUrl) {
        Browser::Open(*link.AbsoluteUrl);
    } else {
        link.Callback();
    }
}

void RichTextLink::OnAttach() {
    Owner().GetOrAdd<LinkHandler>().Clicked.Add(*this, [this](const std::string&, std::size_t index) {
        // Looked up at the click, so the handler may be set after the component is attached.
        if (LinkClicked) {
            Tick(*this);
            LinkClicked(index);
        }
    });
}

void ExternalLinkButton::Init(std::string url, bool opensInNewWindow) {
    Url = std::move(url);
    OpensInNewWindow = opensInNewWindow;
    // A page of a wiki or web site that is not set comes as no address at all, which leads nowhere: the button goes.
    if (Url.empty() || !Utility::CanOpen(ActualUrl())) {
        Owner().SetActive(false);
    }
}

std::string FullAddress(std::string_view link) {
    if (link.find("://") != std::string_view::npos) {
        return std::string(link);
    }
    // Leading slashes are dropped, so "/a/b" and "a/b" give the same address, and "/" gives the
    // root alone. Nothing is put between the two, so a slash there has to come from the root.
    const std::size_t start = link.find_first_not_of('/');
    return ConfigurationVM::Settings().HttpRoot +
           std::string(start == std::string_view::npos ? "" : link.substr(start));
}

std::string ExternalLinkButton::ActualUrl() const {
    return FullAddress(Url);
}

bool ExternalLinkButton::CanClick() const {
    const Button* button = Owner().Get<Button>();
    return !button || button->IsInteractable();
}

void ExternalLinkButton::OnAttach() {
    if (Button* button = Owner().Get<Button>()) {
        button->Clicked.Add(*this, [this] {
            if (CanClick() && !Url.empty()) {
                Browser::Open(ActualUrl());
            }
        });
    }
}

bool Utility::CanOpen(const std::string& url) {
    return !url.empty() && (url.find("://") != std::string::npos || url.starts_with("mailto:"));
}

bool Utility::IsWebAddress(std::string_view url) {
    const std::string lowered = ToLower(Trim(url));
    return (lowered.starts_with("http://") || lowered.starts_with("https://")) && !HostOf(lowered).empty();
}

}  // namespace quorvel
