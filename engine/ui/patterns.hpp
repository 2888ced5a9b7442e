#pragma once

#include <string>

#include "engine/ui/containers.hpp"
#include "engine/ui/content.hpp"

// Arrangements that come up on screen after screen.
namespace quorvel::engine {

/// A padded row of a `List`: something leading, `Titled(...)`, something trailing. Make it `Clickable` if it opens.
extern const Container ListRow;
/// A name with a caption under it, taking the spare width of its row.
Node Titled(TextSource title, TextSource subtitle = {});
/// A list row that leads somewhere: an icon, a title, a caption and a chevron.
Node NavigationRow(Out<Button> member, std::string icon, TextSource title, TextSource subtitle = {});

/// A control with its name: beside it on a wide page, above it in a dialog or on a phone.
Node FormRow(TextSource name, Node control, TextSource hint = {});
/// A name on the left and its value on the right.
Node Detail(TextSource name, TextSource value);
/// A large figure with a caption, on a card.
Node Stat(TextSource value, TextSource caption);
/// `Stat`s of equal width that span the column, on as many lines as they need.
extern const Container Stats;

Node MakeSection(TextSource title, Nodes children);

/// A small heading over whatever follows, usually a `List` or a `CardPanel`.
template <NodeLike... Children>
Node Section(TextSource title, Children&&... children) {
    return MakeSection(std::move(title), {Node(children)...});
}

/// A tinted line of information, warning or error, with the icon that goes with it.
Node Notice(TextSource text, Tone tone = Tone::Accent);
/// What stands where a list has nothing to show. `Append` a button to it if something can be done about that.
Node EmptyState(std::string icon, TextSource title, TextSource explanation = {});
Node LoadingState(TextSource text = "Loading…");

}  // namespace quorvel::engine
