#pragma once

#include <functional>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/games/list_filters.hpp"

namespace quorvel {

/// All of the player's games, finished ones too, 30 to a page from the server, in the order the player picks.
class PastGamesScene final : public Screen {
public:
    static constexpr int kGamesPerPage = 30;

    explicit PastGamesScene(StackRef stack);

    engine::LabelRef Header;
    engine::ObjectRef GamesContainer;
    engine::ButtonRef SortBtn;
    engine::Handle<Paging> PagingContainer;

    /// Loads the first page, and shows the screen once it has come.
    static void Open(StackRef stack);

    void Refresh(int offset, std::function<void()> contOpt);
    void SortClicked();
    MyGamesSort Sort() const { return _sort; }
    /// "1 Past Game", "31 Past Games".
    static std::string HeaderText(int total);

private:
    void Build() override;

    MyGamesSort _sort = MyGamesSort::EndedDate;
    /// The footer is built by the first page after the screen opens or the sort changes.
    bool _footerBuilt = false;
};

}  // namespace quorvel
