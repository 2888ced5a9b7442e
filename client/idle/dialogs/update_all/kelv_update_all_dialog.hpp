#pragma once

#include <functional>
#include <map>
#include <optional>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"

namespace quorvel {

class KelvSession;

/// Brings every level saved on the device up to the present without opening each: one after another it loads a
/// level, catches it up on the time since it last ran (at most the player's idle limit), saves it and lists what
/// happened. Once all are done the player and the levels are uploaded once.
class KelvUpdateAllDialog final : public Dialog {
public:
    explicit KelvUpdateAllDialog(StackRef stack) : Dialog(std::move(stack)) {}

    engine::ObjectRef ResultsContainer, WorkingImage;

    /// Called every quarter of a second; false once the work is over.
    bool Tick();
    /// Loads, catches up, saves and reports the level in the slot, then runs `cont`.
    static void ProcessLevel(StackRef stack, int index, engine::Object& results, std::function<void()> cont);
    /// The lines reported for a level caught up by so much time.
    static std::vector<std::string> ResultLines(const KelvSession& session, TimeSpan elapsed);

    bool Finished() const { return _uploaded; }
    int NumDone() const { return _numDone; }

private:
    void Build() override;
    void Close() override;

    std::vector<KelvPersistence::PresentIndex> _levels;
    int _numDone = 0;
    std::optional<int> _workingOnIndex;
    std::map<int, engine::ObjectRef> _rows;
    bool _uploaded = false;
};

}  // namespace quorvel
