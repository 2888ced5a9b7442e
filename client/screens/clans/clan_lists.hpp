#pragma once

#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/clans/clan.hpp"

namespace quorvel {

class Paging;

/// Every active clan, by its standing in the clan wars and then by its points.
class ClansScene final : public Screen {
public:
    static constexpr int kClansPerPage = 50;

    ClansScene(StackRef stack, std::vector<Clan> clans);

    engine::ObjectRef ClansRepeater;

    static void Open(StackRef stack);
    /// The clans that are listed, in their order: those with points that are not inactive.
    static std::vector<Clan> Listed(std::vector<Clan> clans);

private:
    void Build() override;

    std::vector<Clan> _clans;
    engine::Handle<Paging> _paging;
};

/// The clans that anyone may join now, in another order each time, and the way to found one.
class OpenClansScene final : public Screen {
public:
    static constexpr int kClansPerPage = 50;

    OpenClansScene(StackRef stack, std::vector<ClanInfo> clans);

    engine::ObjectRef ClansContainer;
    engine::ButtonRef CreateBtn;

    static void Open(StackRef stack);

private:
    void Build() override;

    std::vector<ClanInfo> _clans;
    engine::Handle<Paging> _paging;
};

}  // namespace quorvel
