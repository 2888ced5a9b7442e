#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class KelvSessionPlayer;
class KelvSessionScene;
struct ModifierBreakdown;

/// Shown while the pointer rests on a counter: the amount, its rate, the total earned and, with the Statistics
/// advancement, where it came from.
class KelvCounterHoverDialog : public Dialog {
public:
    engine::ObjectRef Body;

    /// Refills the values from the session.
    void Refresh() const;

protected:
    KelvCounterHoverDialog(StackRef stack, KelvSessionScene& root);
    void Build() override;
    virtual std::function<void()> Make(engine::Object& parent) = 0;
    virtual engine::Object& Counter() const = 0;
    virtual std::string Heading() const = 0;

    KelvSessionScene& _root;

private:
    std::function<void()> _refresh;
};

class ArmiesHoverDialog final : public KelvCounterHoverDialog {
public:
    ArmiesHoverDialog(StackRef stack, KelvSessionScene& root) : KelvCounterHoverDialog(std::move(stack), root) {}
    /// Makes the rows under `parent`, fills them once, and returns what refills them.
    static std::function<void()> MakeData(const KelvSessionPlayer& player, engine::Object& parent, float valueWidth,
                                          bool isVictoryDialog);

private:
    std::function<void()> Make(engine::Object& parent) override;
    engine::Object& Counter() const override;
    std::string Heading() const override;
};

class MoneyHoverDialog final : public KelvCounterHoverDialog {
public:
    MoneyHoverDialog(StackRef stack, KelvSessionScene& root) : KelvCounterHoverDialog(std::move(stack), root) {}
    static std::function<void()> MakeData(const KelvSessionPlayer& player, engine::Object& parent, float valueWidth,
                                          bool isVictoryDialog);

private:
    std::function<void()> Make(engine::Object& parent) override;
    engine::Object& Counter() const override;
    std::string Heading() const override;
};

/// Every production modifier of the session, each opening onto the parts it is made of.
class ModifierBreakdownDialog final : public Dialog {
public:
    ModifierBreakdownDialog(StackRef stack, KelvSessionScene& root);

    engine::ButtonRef RefreshBtn;
    engine::ObjectRef MainContainer;

    void Refresh();
    /// The text of one part's value.
    static std::string PartText(const ModifierBreakdown& breakdown, double value);

    static ModifierBreakdownDialog& Open(KelvSessionScene& root);

private:
    void Build() override;
    void CreateRow(const ModifierBreakdown& breakdown);

    KelvSessionScene& _root;
};

namespace KelvCounterDialogs {
void Install();
}  // namespace KelvCounterDialogs

}  // namespace quorvel
