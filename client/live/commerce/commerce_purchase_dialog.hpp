#pragma once

#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class Live;
class Mod;

/// What gold buys in a commerce game: how armies are priced, the cities where the rules allow them, and a section for
/// each mod that sells something of its own.
class CommercePurchaseDialog final : public Dialog {
public:
    /// Opens it over the game. A mod may close it while it is being built, and one that fails takes it away at once.
    static engine::Handle<CommercePurchaseDialog> Open(Live& live, Action buildCitiesClicked);

    CommercePurchaseDialog(StackRef stack, Live& live, Action buildCitiesClicked);

    engine::LabelRef ArmiesLabel;
    engine::ObjectRef CitiesContainer;
    engine::ImageRef CityImage;
    engine::LabelRef CityText;
    engine::ButtonRef BuildCityBtn;
    /// Where the sections of the mods go.
    engine::ObjectRef Content;

    /// A framed section under a header. Returns the object that its content goes in.
    engine::Object& AddSection(const std::string& header);
    void Close() override;

private:
    void Build() override;
    engine::Node CitiesSection();
    /// Runs each mod's hook. False when one failed.
    bool AddModSections();

    Live& _live;
    Action _buildCitiesClicked;
    /// A mod asked for it to close before it had opened.
    bool _closed = false;
};

}  // namespace quorvel
