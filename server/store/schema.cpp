#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

#include "server/accounts/look_alikes.hpp"
#include "server/store/record_versions.hpp"
#include "server/store/row_ids.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/text/unicode.hpp"

// Times are UTC ticks. A player's record is kept whole in its binary form beside the columns that are searched.

namespace quorvel::server {
namespace {

void FillNameKeys(Transaction& db) {
    std::vector<std::pair<std::int64_t, std::string>> names;
    {
        Rows rows = db.Query("SELECT id, name FROM accounts WHERE name IS NOT NULL");
        while (rows.executeStep()) {
            names.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1).getString());
        }
    }
    for (const auto& [id, name] : names) {
        db.Execute("UPDATE accounts SET name_key = ? WHERE id = ?", {NameKey(name), id});
    }
}

/// The look-alike keys of the names and addresses kept before they were compared so.
void FillLookAlikeKeys(Transaction& db) {
    for (const char* table : {"accounts", "clans"}) {
        RefoldLookAlikeKeysAfter(db, table, std::numeric_limits<std::int64_t>::min(), std::nullopt);
    }
}

/// On PostgreSQL, the tables whose rows are rewritten in place again and again keep room on each page, so that the
/// new version of a row goes on the page of the old one and the indexes over columns that did not change are left
/// alone (a heap-only update). An index entry written anew would take part in the conflicts of every other
/// process's commit that had looked at that index page, two commits of different players meeting there and one of
/// them undone. SQLite has no such setting, and its one writer meets nobody. The pages that a table holds already
/// keep their fill until they are written again; new pages take the room from now on.
void RoomForUpdatesInPlace(Transaction& db) {
    if (!db.OnPostgres()) {
        return;
    }
    // A player's record, changed by every setting; a game's, by every turn; a seat's, waiting or not, likewise.
    db.Script(R"(
        ALTER TABLE accounts SET (fillfactor = 70);
        ALTER TABLE games SET (fillfactor = 50);
        ALTER TABLE game_members SET (fillfactor = 70);
    )");
}

/// On PostgreSQL, half of each page of `accounts` is left free. A change of a setting rewrites the player's whole
/// record, some 470 bytes, and at 70% a page of a dozen accounts had room for five new versions: when most of its
/// players saved within a few commits, before the versions that those replaced could be cleared, the rest went to
/// other pages, each writing an entry into every index of `accounts`, into the pages that every other process's
/// commit had read its sign-ins through, and a farm of three undid some three commits in each crowd's round of
/// saves. With half free, every account of a page can save once before a version need be cleared.
void RoomForEverySaveOfAPage(Transaction& db) {
    if (db.OnPostgres()) {
        db.Script("ALTER TABLE accounts SET (fillfactor = 50);");
    }
}

/// The processes of the releases before versions were kept read the version of the records they wrote, and never
/// say so (`RecordReaders::kUnmarkedReadersFor`).
void UnmarkedReaders(Transaction& db) {
    if (!db.Integer("SELECT 1 FROM accounts LIMIT 1")) {
        // A new database, which no earlier release has served.
        return;
    }
    const auto until = std::chrono::system_clock::now() + RecordReaders::kUnmarkedReadersFor;
    db.Execute("INSERT INTO record_readers (owner, reads, expires) VALUES (?, ?, ?)",
               {std::string("the releases before versions were kept"), std::int64_t{RecordVersions::kUnmarked},
                std::chrono::duration_cast<std::chrono::milliseconds>(until.time_since_epoch()).count()});
}

/// Every game's mark (`GameMark`), which changes with every change to the game's row or to any of its turns. The
/// server's writes set it in the statements that they make: a trigger that wrote the row again after each of them
/// would write a game's whole record twice. The triggers keep it for every other writer, where the statement left it
/// as it was. A turn's row is written by the server with its game's mark, after the game's row; one written with any
/// other mark, or none, is a change of its own and marks its game anew. Marks are drawn so that an undone write
/// never gives one back: SQLite's `random()`, 64 bits from a generator that a rollback does not turn back, and on
/// PostgreSQL a sequence, which moves on whether or not the transaction that moved it is kept. Every game stored
/// already takes a mark of its own.
void MarkEveryChangeOfAGame(Transaction& db) {
    if (!db.OnPostgres()) {
        db.Script(R"(
            ALTER TABLE games ADD COLUMN mark INTEGER;
            ALTER TABLE game_turns ADD COLUMN mark INTEGER;
            UPDATE games SET mark = random();
            CREATE TRIGGER games_marked_as_added AFTER INSERT ON games WHEN NEW.mark IS NULL BEGIN
                UPDATE games SET mark = random() WHERE id = NEW.id;
            END;
            CREATE TRIGGER games_marked_as_changed AFTER UPDATE ON games
                WHEN NEW.mark IS OLD.mark OR NEW.mark IS NULL BEGIN
                UPDATE games SET mark = random() WHERE id = NEW.id;
            END;
            CREATE TRIGGER game_turns_marked_as_added AFTER INSERT ON game_turns
                WHEN NEW.mark IS NULL OR NEW.mark IS NOT (SELECT mark FROM games WHERE id = NEW.game) BEGIN
                UPDATE games SET mark = random() WHERE id = NEW.game;
            END;
            CREATE TRIGGER game_turns_marked_as_changed AFTER UPDATE ON game_turns
                WHEN NEW.mark IS OLD.mark OR NEW.mark IS NULL OR NEW.game IS NOT OLD.game
                    OR NEW.mark IS NOT (SELECT mark FROM games WHERE id = NEW.game) BEGIN
                UPDATE games SET mark = random() WHERE id IN (OLD.game, NEW.game);
            END;
            CREATE TRIGGER game_turns_marked_as_removed AFTER DELETE ON game_turns BEGIN
                UPDATE games SET mark = random() WHERE id = OLD.game;
            END;
        )");
        return;
    }
    // A trigger before the write sets the row's own mark in place.
    db.Script(R"(
        ALTER TABLE games ADD COLUMN mark BIGINT;
        ALTER TABLE game_turns ADD COLUMN mark BIGINT;
        CREATE SEQUENCE game_marks;
        UPDATE games SET mark = nextval('game_marks');
        CREATE FUNCTION game_marked() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            NEW.mark := nextval('game_marks');
            RETURN NEW;
        END $$;
        CREATE TRIGGER games_marked_as_added BEFORE INSERT ON games FOR EACH ROW
            WHEN (NEW.mark IS NULL) EXECUTE FUNCTION game_marked();
        CREATE TRIGGER games_marked_as_changed BEFORE UPDATE ON games FOR EACH ROW
            WHEN (NEW.mark IS NOT DISTINCT FROM OLD.mark OR NEW.mark IS NULL) EXECUTE FUNCTION game_marked();
        CREATE FUNCTION game_turn_marked() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN
            IF TG_OP = 'DELETE' THEN
                UPDATE games SET mark = nextval('game_marks') WHERE id = OLD.game;
                RETURN OLD;
            END IF;
            IF TG_OP = 'UPDATE' AND (NEW.mark IS NOT DISTINCT FROM OLD.mark OR NEW.game <> OLD.game) THEN
                UPDATE games SET mark = nextval('game_marks') WHERE id IN (OLD.game, NEW.game);
            ELSIF NEW.mark IS NULL OR NEW.mark IS DISTINCT FROM (SELECT mark FROM games WHERE id = NEW.game) THEN
                UPDATE games SET mark = nextval('game_marks') WHERE id = NEW.game;
            END IF;
            RETURN NEW;
        END $$;
        CREATE TRIGGER game_turns_marked AFTER INSERT OR UPDATE OR DELETE ON game_turns FOR EACH ROW
            EXECUTE FUNCTION game_turn_marked();
    )");
}

/// On SQLite the games' marks by their ids, which the check of a kept game reads (`GameRows::kMarkOf`). The mark lies
/// after the record in the games' rows, so that reading it from the row walks every page that the record spills over
/// onto, each read from the file again after any commit; the index holds a few hundred marks to a page. On
/// PostgreSQL the row's columns are found without reading the record's, and an index on a column that every write
/// changes would end the updates in place that the games' fill factor leaves room for.
void IndexTheMarks(Transaction& db) {
    if (!db.OnPostgres()) {
        db.Script("CREATE INDEX games_marks ON games (id, mark);");
    }
}

}  // namespace

std::string NameKey(std::string_view name) {
    return ToLower(name);
}

const std::vector<Migration>& SchemaMigrations() {
    static const std::vector<Migration> kSteps{
        {1, R"(
            CREATE TABLE accounts (
                id INTEGER PRIMARY KEY,
                email TEXT UNIQUE COLLATE NOCASE,
                password_hash TEXT,
                name TEXT COLLATE NOCASE,
                silent INTEGER NOT NULL,
                created INTEGER NOT NULL,
                deleted INTEGER,
                record BLOB NOT NULL
            );
            CREATE INDEX accounts_by_name ON accounts (name);
            CREATE TABLE login_tokens (
                digest BLOB PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL
            ) WITHOUT ROWID;
            CREATE INDEX login_tokens_by_account ON login_tokens (account);
        )"},
        {2, R"(
            CREATE TABLE blocked_players (
                account INTEGER NOT NULL REFERENCES accounts (id),
                blocked INTEGER NOT NULL,
                added INTEGER NOT NULL,
                PRIMARY KEY (account, blocked)
            ) WITHOUT ROWID;
            CREATE TABLE favourite_players (
                account INTEGER NOT NULL REFERENCES accounts (id),
                favourite INTEGER NOT NULL,
                added INTEGER NOT NULL,
                PRIMARY KEY (account, favourite)
            ) WITHOUT ROWID;
            CREATE TABLE device_progress (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                single_player TEXT,
                idle BLOB
            );
        )"},
        {3, R"(
            CREATE TABLE profiles (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                bio TEXT,
                tagline TEXT,
                link TEXT
            );
            CREATE TABLE past_names (
                account INTEGER NOT NULL REFERENCES accounts (id),
                name TEXT NOT NULL,
                abandoned INTEGER NOT NULL
            );
            CREATE INDEX past_names_by_account ON past_names (account);
            CREATE TABLE favourite_games (
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER NOT NULL,
                PRIMARY KEY (account, game)
            ) WITHOUT ROWID;
            CREATE TABLE favourite_tournaments (
                account INTEGER NOT NULL REFERENCES accounts (id),
                tournament INTEGER NOT NULL,
                PRIMARY KEY (account, tournament)
            ) WITHOUT ROWID;
            CREATE TABLE platforms_used (
                account INTEGER NOT NULL REFERENCES accounts (id),
                platform INTEGER NOT NULL,
                PRIMARY KEY (account, platform)
            ) WITHOUT ROWID;
            CREATE TABLE coin_ledger (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                coins INTEGER NOT NULL,
                kind INTEGER NOT NULL,
                purchase TEXT,
                at INTEGER NOT NULL
            );
            CREATE INDEX coin_ledger_by_account ON coin_ledger (account);
            CREATE TABLE in_app_notifications (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                subject TEXT NOT NULL,
                data TEXT,
                prereqs TEXT,
                unread INTEGER NOT NULL DEFAULT 1
            );
            CREATE INDEX in_app_notifications_by_account ON in_app_notifications (account, id);
            CREATE TABLE reports (
                id INTEGER PRIMARY KEY,
                kind TEXT NOT NULL,
                claimed_account INTEGER,
                reply_to TEXT,
                platform INTEGER,
                source TEXT,
                message TEXT NOT NULL,
                details TEXT,
                at INTEGER NOT NULL
            );
        )"},
        // What lists of players show of an account, kept whole so that a search reads no records.
        {4, R"(
            ALTER TABLE accounts ADD COLUMN listing BLOB;
        )"},
        // Multiplayer games. A game is kept whole in its binary form, its turns beside it one to a row, and its
        // row of the lists of games as they show it. Each seat that belongs to an account is a member, with what the
        // lists of that account ask of it: whether the game waits for them, and whether they saw the end.
        {5, R"(
            CREATE TABLE games (
                id INTEGER PRIMARY KEY,
                state INTEGER NOT NULL,
                name TEXT NOT NULL COLLATE NOCASE,
                creator INTEGER NOT NULL,
                created INTEGER NOT NULL,
                last_turn INTEGER NOT NULL,
                ended INTEGER,
                open_seats INTEGER NOT NULL DEFAULT 0,
                wake INTEGER,
                listing BLOB NOT NULL,
                record BLOB NOT NULL
            );
            CREATE INDEX games_by_wake ON games (wake) WHERE wake IS NOT NULL;
            CREATE INDEX games_open ON games (state, open_seats);
            CREATE TABLE game_turns (
                game INTEGER NOT NULL REFERENCES games (id),
                number INTEGER NOT NULL,
                turn BLOB NOT NULL,
                PRIMARY KEY (game, number)
            ) WITHOUT ROWID;
            CREATE TABLE game_members (
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER NOT NULL REFERENCES games (id),
                state INTEGER NOT NULL,
                team INTEGER NOT NULL,
                waiting INTEGER NOT NULL,
                seen_end INTEGER NOT NULL DEFAULT 0,
                PRIMARY KEY (account, game)
            ) WITHOUT ROWID;
            CREATE INDEX game_members_by_game ON game_members (game);
            CREATE TABLE game_email_invites (
                game INTEGER NOT NULL REFERENCES games (id),
                email TEXT NOT NULL COLLATE NOCASE,
                team INTEGER NOT NULL,
                slot INTEGER,
                PRIMARY KEY (game, email)
            ) WITHOUT ROWID;
            CREATE INDEX game_email_invites_by_email ON game_email_invites (email);
            CREATE TABLE game_chat (
                id INTEGER PRIMARY KEY,
                game INTEGER NOT NULL REFERENCES games (id),
                sender INTEGER NOT NULL,
                team INTEGER,
                recipient INTEGER,
                turn INTEGER,
                at INTEGER NOT NULL,
                message TEXT NOT NULL
            );
            CREATE INDEX game_chat_by_game ON game_chat (game, id);
            CREATE TABLE game_chat_seen (
                game INTEGER NOT NULL REFERENCES games (id),
                account INTEGER NOT NULL,
                other INTEGER NOT NULL,
                seen INTEGER NOT NULL,
                PRIMARY KEY (game, account, other)
            ) WITHOUT ROWID;
            CREATE TABLE game_invite_codes (
                code TEXT PRIMARY KEY COLLATE NOCASE,
                account INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                max_players INTEGER NOT NULL,
                game INTEGER REFERENCES games (id)
            ) WITHOUT ROWID;
            CREATE INDEX game_invite_codes_by_game ON game_invite_codes (game);
        )"},
        // Each player's results on the single-player levels, kept whole beside what the lists of levels count.
        {6, R"(
            CREATE TABLE level_results (
                account INTEGER NOT NULL REFERENCES accounts (id),
                level INTEGER NOT NULL,
                attempts INTEGER NOT NULL,
                wins INTEGER NOT NULL,
                won_in_turns INTEGER,
                liked INTEGER NOT NULL,
                played INTEGER NOT NULL,
                record BLOB NOT NULL,
                PRIMARY KEY (account, level)
            );
            CREATE INDEX level_results_by_level ON level_results (level, played);
        )"},
        // Reports of adverts shown to players.
        {7, R"(
            CREATE TABLE advert_events (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                kind TEXT NOT NULL,
                indicator INTEGER NOT NULL,
                at INTEGER NOT NULL
            );
        )"},
        // The templates that players save, single-player levels among them, and the games of levels that their
        // players handed in for the levels' creators to watch.
        {8, R"(
            CREATE TABLE templates (
                id INTEGER PRIMARY KEY,
                owner INTEGER NOT NULL REFERENCES accounts (id),
                category INTEGER NOT NULL,
                name TEXT NOT NULL COLLATE NOCASE,
                level_state INTEGER,
                parent INTEGER,
                map INTEGER NOT NULL,
                created INTEGER NOT NULL,
                published INTEGER,
                record BLOB NOT NULL
            );
            CREATE INDEX templates_by_owner ON templates (owner, category);
            CREATE INDEX templates_by_level_state ON templates (level_state, published);
            CREATE TABLE level_saves (
                id INTEGER PRIMARY KEY,
                level INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                win INTEGER NOT NULL,
                turns INTEGER NOT NULL,
                at INTEGER NOT NULL,
                body TEXT NOT NULL
            );
            CREATE INDEX level_saves_by_level ON level_saves (level, id);
        )"},
        // The name in lower case, as a search compares it, beside the id of each account that is not deleted: a
        // search that looks for the text inside names walks this small index rather than the whole table. The
        // number that tells players of one name apart is kept beside it, so that a new one can be found.
        {9, R"(
            ALTER TABLE accounts ADD COLUMN name_key TEXT;
            ALTER TABLE accounts ADD COLUMN name_tag INTEGER;
            CREATE INDEX accounts_by_name_key ON accounts (name_key, id) WHERE deleted IS NULL;
        )",
         FillNameKeys},
        // Mods, kept whole with their files, the errors that games reported against them, and the tags that players
        // voted onto mods and maps.
        {10, R"(
            CREATE TABLE mods (
                id INTEGER PRIMARY KEY,
                author INTEGER NOT NULL REFERENCES accounts (id),
                name TEXT NOT NULL COLLATE NOCASE,
                state INTEGER NOT NULL,
                modified INTEGER NOT NULL,
                record BLOB NOT NULL
            );
            CREATE INDEX mods_by_author ON mods (author);
            CREATE INDEX mods_by_state ON mods (state);
            CREATE TABLE mod_reports (
                id INTEGER PRIMARY KEY,
                mod INTEGER NOT NULL REFERENCES mods (id),
                at INTEGER NOT NULL,
                account INTEGER,
                message BLOB,
                log BLOB,
                deleted INTEGER NOT NULL DEFAULT 0
            );
            CREATE INDEX mod_reports_by_mod ON mod_reports (mod, id);
            CREATE TABLE tag_votes (
                entity TEXT NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                tag TEXT NOT NULL,
                PRIMARY KEY (entity, account, tag)
            ) WITHOUT ROWID;
        )"},
        // What players say of map families: stars, reviews and their answers, favourites, and reviews found helpful.
        {11, R"(
            CREATE TABLE map_feedback (
                family INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                stars INTEGER,
                review TEXT,
                reviewed INTEGER,
                response TEXT,
                favorite INTEGER NOT NULL DEFAULT 0,
                show_on_profile INTEGER NOT NULL DEFAULT 0,
                PRIMARY KEY (family, account)
            ) WITHOUT ROWID;
            CREATE INDEX map_feedback_by_account ON map_feedback (account, favorite);
            CREATE TABLE map_review_votes (
                family INTEGER NOT NULL,
                reviewer INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                helpful INTEGER NOT NULL,
                PRIMARY KEY (family, reviewer, account)
            ) WITHOUT ROWID;
        )"},
        // Each player's vote for the map of the week, one to a week.
        {12, R"(
            CREATE TABLE motw_votes (
                week INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                family INTEGER NOT NULL,
                PRIMARY KEY (week, account)
            ) WITHOUT ROWID;
        )"},
        // The chat rooms: the global one (room 0) and each clan's (the clan's number). A time-out keeps a player
        // from writing in a room until it ends.
        {13, R"(
            CREATE TABLE chat_room_messages (
                id INTEGER PRIMARY KEY,
                room INTEGER NOT NULL,
                sender INTEGER REFERENCES accounts (id),
                kind INTEGER NOT NULL,
                at INTEGER NOT NULL,
                message TEXT NOT NULL,
                url TEXT
            );
            CREATE INDEX chat_room_messages_by_room ON chat_room_messages (room, id);
            CREATE TABLE chat_room_timeouts (
                room INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                until INTEGER NOT NULL,
                PRIMARY KEY (room, account)
            );
        )"},
        // The forums, their threads and the private mail between players, all of them discussions of posts. The
        // public forums are fixed; a private discussion's members each have an unread mark.
        {14, R"(
            CREATE TABLE forums (
                id INTEGER PRIMARY KEY,
                name TEXT NOT NULL,
                description TEXT NOT NULL,
                flag_to_post INTEGER
            );
            INSERT INTO forums (id, name, description, flag_to_post) VALUES
                (1, 'General', 'Anything about the game.', 0),
                (11, 'Help', 'Ask how to play, or how anything works.', NULL),
                (7, 'Map Development', 'Making maps and asking for help with them.', 0),
                (9, 'Ladder', 'The ladders and their games.', 1),
                (5, 'Clans', 'Recruiting and talking about clans.', 0),
                (4, 'Strategy', 'How to play well.', 0),
                (6, 'Mods', 'Writing and sharing mods.', 0),
                (8, 'Off-topic', 'Anything else.', 0),
                (2, 'Bugs', 'Something that does not work as it should.', 0),
                (3, 'Suggestions', 'Ideas for the game.', 0);
            CREATE TABLE discussions (
                id INTEGER PRIMARY KEY,
                type INTEGER NOT NULL,
                forum INTEGER REFERENCES forums (id),
                clan INTEGER,
                subject TEXT NOT NULL,
                created_by INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                last_post_by INTEGER NOT NULL REFERENCES accounts (id),
                last_post INTEGER NOT NULL,
                posts INTEGER NOT NULL,
                locked INTEGER NOT NULL DEFAULT 0,
                visibility INTEGER NOT NULL DEFAULT 0
            );
            CREATE INDEX discussions_by_forum ON discussions (type, forum, last_post);
            CREATE TABLE discussion_posts (
                discussion INTEGER NOT NULL REFERENCES discussions (id),
                number INTEGER NOT NULL,
                author INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                edited INTEGER,
                text TEXT NOT NULL,
                visibility INTEGER NOT NULL DEFAULT 0,
                PRIMARY KEY (discussion, number)
            );
            CREATE TABLE discussion_members (
                discussion INTEGER NOT NULL REFERENCES discussions (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                unread INTEGER NOT NULL,
                PRIMARY KEY (discussion, account)
            );
            CREATE INDEX discussion_members_by_account ON discussion_members (account, discussion);
            CREATE TABLE discussion_votes (
                discussion INTEGER NOT NULL,
                post INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                vote INTEGER NOT NULL,
                PRIMARY KEY (discussion, post, account),
                FOREIGN KEY (discussion, post) REFERENCES discussion_posts (discussion, number)
            );
            CREATE TABLE discussion_watchers (
                discussion INTEGER NOT NULL REFERENCES discussions (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                PRIMARY KEY (discussion, account)
            );
        )"},
        // The series of games that the server makes by itself, each with the game of it that is open now.
        // What the end of a game gave: one row once the game is settled, so that it is settled once; the points
        // and coins awarded for it; the notices that tell a player of them until seen; who beat whom lately, which
        // makes beating the same player again worth less; and each account's ranked record by the shape of game.
        {15, R"(
            CREATE TABLE game_results (
                game INTEGER PRIMARY KEY REFERENCES games (id),
                settled INTEGER NOT NULL
            );
            CREATE TABLE points_awarded (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER,
                points INTEGER NOT NULL,
                award BLOB NOT NULL,
                at INTEGER NOT NULL
            );
            CREATE INDEX points_awarded_by_account ON points_awarded (account, at);
            CREATE INDEX points_awarded_by_game ON points_awarded (game);
            CREATE TABLE game_coins (
                game INTEGER NOT NULL REFERENCES games (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                coins INTEGER NOT NULL,
                PRIMARY KEY (game, account)
            ) WITHOUT ROWID;
            CREATE TABLE toasts (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER,
                data BLOB NOT NULL,
                at INTEGER NOT NULL
            );
            CREATE INDEX toasts_by_account ON toasts (account, id);
            CREATE TABLE auto_games (
                id TEXT PRIMARY KEY,
                players INTEGER NOT NULL,
                team_size INTEGER NOT NULL,
                settings BLOB NOT NULL,
                open_game INTEGER REFERENCES games (id)
            );
            CREATE TABLE defeats (
                winner INTEGER NOT NULL REFERENCES accounts (id),
                loser INTEGER NOT NULL REFERENCES accounts (id),
                at INTEGER NOT NULL
            );
            CREATE INDEX defeats_by_pair ON defeats (winner, loser, at);
            CREATE TABLE ranked_results (
                account INTEGER NOT NULL REFERENCES accounts (id),
                team_size INTEGER NOT NULL,
                teams INTEGER NOT NULL,
                games INTEGER NOT NULL,
                wins INTEGER NOT NULL,
                PRIMARY KEY (account, team_size, teams)
            ) WITHOUT ROWID;
        )"},
        // Clans: a name that no other clan holds, the page its managers edit, the revisions of its picture and icon,
        // and until when anyone may join. A member's row says whether they manage it and what title it gives them;
        // the player's own record names the clan as well. Seasons of clan wars hang off the clan's number.
        {16, R"(
            CREATE TABLE clans (
                id INTEGER PRIMARY KEY,
                name TEXT NOT NULL,
                name_key TEXT NOT NULL UNIQUE,
                created_by INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                bio TEXT NOT NULL DEFAULT '',
                tagline TEXT NOT NULL DEFAULT '',
                link TEXT NOT NULL DEFAULT '',
                icon_incre INTEGER NOT NULL DEFAULT 0,
                image_incre INTEGER NOT NULL DEFAULT 0,
                open_until INTEGER,
                war_rating TEXT,
                war_order_by INTEGER NOT NULL DEFAULT 0
            );
            CREATE TABLE clan_members (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                clan INTEGER NOT NULL REFERENCES clans (id),
                manager INTEGER NOT NULL DEFAULT 0,
                title TEXT,
                joined INTEGER NOT NULL
            );
            CREATE INDEX clan_members_by_clan ON clan_members (clan, joined);
            CREATE TABLE clan_invites (
                clan INTEGER NOT NULL REFERENCES clans (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                invited_by INTEGER NOT NULL REFERENCES accounts (id),
                at INTEGER NOT NULL,
                PRIMARY KEY (clan, account)
            );
            CREATE INDEX clan_invites_by_account ON clan_invites (account);
            CREATE TABLE clan_war_final_ranks (
                clan INTEGER NOT NULL REFERENCES clans (id),
                war INTEGER NOT NULL,
                rank INTEGER NOT NULL,
                PRIMARY KEY (clan, war)
            );
            CREATE TABLE clan_credits (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                credits INTEGER NOT NULL
            );
            CREATE TABLE kelv_clan_requests (
                id INTEGER PRIMARY KEY,
                clan INTEGER NOT NULL REFERENCES clans (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                session TEXT,
                money REAL NOT NULL,
                armies REAL NOT NULL,
                message TEXT NOT NULL,
                created INTEGER NOT NULL,
                filled_by INTEGER REFERENCES accounts (id),
                filled INTEGER
            );
            CREATE INDEX kelv_clan_requests_by_clan ON kelv_clan_requests (clan, filled, id);
            CREATE INDEX kelv_clan_requests_by_account ON kelv_clan_requests (account, created);
        )"},
        // Clan wars: seasons with their settings and end, the clans taking part with their colours, timeslots and
        // who signed up for which template, the games made (a free win has no game), who played for which clan in
        // a season, the territories earned, and each player's acknowledgement or claim of a rank or territory.
        // A claim's key holds at most one row, so that a reward is collected once whichever device asks.
        {17, R"(
            CREATE TABLE clan_wars (
                id INTEGER PRIMARY KEY,
                created INTEGER NOT NULL,
                ends INTEGER NOT NULL,
                next_update INTEGER NOT NULL,
                finished INTEGER,
                settings TEXT NOT NULL,
                templates TEXT NOT NULL,
                thumbnail_rev INTEGER NOT NULL DEFAULT 0
            );
            CREATE TABLE clan_war_clans (
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                clan INTEGER NOT NULL REFERENCES clans (id),
                color INTEGER,
                home_territory INTEGER,
                unassigned_wins INTEGER NOT NULL DEFAULT 0,
                PRIMARY KEY (war, clan)
            );
            CREATE TABLE clan_war_timeslots (
                id INTEGER PRIMARY KEY,
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                created INTEGER NOT NULL,
                start_time INTEGER NOT NULL,
                started INTEGER NOT NULL DEFAULT 0,
                no_games_made_for TEXT NOT NULL DEFAULT '{}',
                templates TEXT NOT NULL,
                UNIQUE (war, start_time)
            );
            CREATE TABLE clan_war_signups (
                timeslot INTEGER NOT NULL REFERENCES clan_war_timeslots (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                clan INTEGER NOT NULL REFERENCES clans (id),
                template INTEGER NOT NULL,
                at INTEGER NOT NULL,
                PRIMARY KEY (timeslot, account)
            );
            CREATE TABLE clan_war_games (
                id INTEGER PRIMARY KEY,
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                timeslot INTEGER NOT NULL REFERENCES clan_war_timeslots (id),
                template INTEGER NOT NULL,
                game INTEGER,
                team_size INTEGER NOT NULL,
                players TEXT NOT NULL,
                winning_clan INTEGER,
                territory INTEGER,
                counted INTEGER NOT NULL DEFAULT 0
            );
            CREATE INDEX clan_war_games_by_timeslot ON clan_war_games (timeslot);
            CREATE INDEX clan_war_games_undecided ON clan_war_games (winning_clan, game);
            CREATE TABLE clan_war_plays (
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                clan INTEGER NOT NULL REFERENCES clans (id),
                last_day INTEGER NOT NULL,
                PRIMARY KEY (war, account)
            );
            CREATE TABLE clan_war_territories (
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                territory INTEGER NOT NULL,
                clan INTEGER NOT NULL REFERENCES clans (id),
                earned INTEGER NOT NULL,
                ordinal INTEGER NOT NULL,
                contributors TEXT NOT NULL,
                metadata TEXT NOT NULL,
                PRIMARY KEY (war, territory)
            );
            CREATE TABLE clan_war_claims (
                account INTEGER NOT NULL REFERENCES accounts (id),
                war INTEGER NOT NULL REFERENCES clan_wars (id),
                territory INTEGER NOT NULL,
                rewarded INTEGER NOT NULL,
                at INTEGER NOT NULL,
                PRIMARY KEY (account, war, territory)
            );
        )"},
        // The map families that players design and their maps, each map with its drawing's SVG.
        {18, R"(
            CREATE TABLE map_families (
                id INTEGER PRIMARY KEY,
                creator INTEGER NOT NULL REFERENCES accounts (id),
                record BLOB NOT NULL
            );
            CREATE INDEX map_families_by_creator ON map_families (creator);
            CREATE TABLE designed_maps (
                id INTEGER PRIMARY KEY,
                family INTEGER NOT NULL REFERENCES map_families (id),
                details BLOB NOT NULL,
                metadata BLOB,
                vision TEXT NOT NULL,
                backgrounds BLOB
            );
            CREATE INDEX designed_maps_by_family ON designed_maps (family);
        )"},
        {19, R"(
            CREATE TABLE tournaments (
                id INTEGER PRIMARY KEY,
                state INTEGER NOT NULL,
                open INTEGER NOT NULL,
                created_by INTEGER NOT NULL REFERENCES accounts (id),
                created INTEGER NOT NULL,
                record BLOB NOT NULL
            );
            CREATE INDEX tournaments_by_state ON tournaments (state, open);
            CREATE TABLE tournament_players (
                tournament INTEGER NOT NULL REFERENCES tournaments (id),
                account INTEGER NOT NULL REFERENCES accounts (id),
                state INTEGER NOT NULL,
                PRIMARY KEY (tournament, account)
            ) WITHOUT ROWID;
            CREATE INDEX tournament_players_by_account ON tournament_players (account);
            CREATE TABLE tournament_chat (
                id INTEGER PRIMARY KEY,
                tournament INTEGER NOT NULL REFERENCES tournaments (id),
                sender INTEGER NOT NULL REFERENCES accounts (id),
                sent INTEGER NOT NULL,
                text TEXT NOT NULL
            );
            CREATE INDEX tournament_chat_by_tournament ON tournament_chat (tournament, id);
        )"},
        // Quick-match: each player's settings, the pool of templates with its votes, the queue of real-time
        // requests with the templates each waits on, the games made of them, and the ratings by category. The
        // ladders: each player's team on a ladder with its standing, and the ladder's ranked games.
        {20, R"(
            CREATE TABLE quickmatch_players (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                record BLOB NOT NULL
            );
            CREATE TABLE quickmatch_templates (
                template INTEGER PRIMARY KEY,
                num_players INTEGER NOT NULL,
                team_size INTEGER NOT NULL,
                rank INTEGER,
                rank_fixed INTEGER NOT NULL,
                votes INTEGER NOT NULL DEFAULT 0,
                created_by INTEGER NOT NULL,
                created INTEGER NOT NULL
            );
            CREATE TABLE quickmatch_votes (
                account INTEGER NOT NULL REFERENCES accounts (id),
                template INTEGER NOT NULL REFERENCES quickmatch_templates (template),
                votes INTEGER NOT NULL,
                PRIMARY KEY (account, template)
            );
            CREATE TABLE quickmatch_requests (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER,
                created INTEGER NOT NULL
            );
            CREATE INDEX quickmatch_requests_by_account ON quickmatch_requests (account);
            CREATE TABLE quickmatch_waiting (
                request INTEGER NOT NULL REFERENCES quickmatch_requests (id) ON DELETE CASCADE,
                template INTEGER NOT NULL,
                PRIMARY KEY (template, request)
            );
            CREATE INDEX quickmatch_waiting_by_request ON quickmatch_waiting (request);
            CREATE TABLE quickmatch_games (
                game INTEGER PRIMARY KEY,
                template INTEGER NOT NULL,
                real_time INTEGER NOT NULL
            );
            CREATE TABLE quickmatch_ratings (
                account INTEGER NOT NULL REFERENCES accounts (id),
                category TEXT NOT NULL,
                rating REAL NOT NULL,
                PRIMARY KEY (account, category)
            );
            CREATE INDEX quickmatch_ratings_by_category ON quickmatch_ratings (category, rating DESC, account);
            CREATE TABLE quickmatch_rating_changes (
                game INTEGER NOT NULL,
                account INTEGER NOT NULL,
                category TEXT NOT NULL,
                change REAL NOT NULL,
                PRIMARY KEY (game, account, category)
            );
            CREATE TABLE ladder_teams (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                ladder INTEGER NOT NULL,
                season INTEGER NOT NULL,
                account INTEGER NOT NULL REFERENCES accounts (id),
                record BLOB NOT NULL,
                rating INTEGER NOT NULL,
                show_on_profile INTEGER NOT NULL DEFAULT 0,
                UNIQUE (ladder, season, account)
            );
            CREATE INDEX ladder_teams_by_rating ON ladder_teams (ladder, season, rating DESC);
            CREATE INDEX ladder_teams_by_account ON ladder_teams (account);
            CREATE TABLE ladder_games (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                ladder INTEGER NOT NULL,
                season INTEGER NOT NULL,
                game INTEGER NOT NULL UNIQUE,
                finished INTEGER NOT NULL,
                winner INTEGER REFERENCES ladder_teams (id)
            );
        )"},
        // The Idle mode's save of each account: the lasting player under the revision token of the upload that
        // wrote it, the sessions in progress of that upload, and the gifts waiting for the player.
        {23, R"(
            CREATE TABLE kelv_players (
                account INTEGER PRIMARY KEY REFERENCES accounts (id),
                player BLOB NOT NULL,
                revision INTEGER NOT NULL,
                rev_token TEXT NOT NULL,
                total_ap REAL NOT NULL,
                source TEXT NOT NULL,
                updated INTEGER NOT NULL
            );
            CREATE TABLE kelv_sessions (
                account INTEGER NOT NULL REFERENCES accounts (id),
                session TEXT NOT NULL,
                revision INTEGER NOT NULL,
                finished INTEGER,
                record BLOB NOT NULL,
                PRIMARY KEY (account, session)
            );
            CREATE TABLE kelv_gifts (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                account INTEGER NOT NULL REFERENCES accounts (id),
                record BLOB NOT NULL,
                created INTEGER NOT NULL,
                acknowledged INTEGER
            );
            CREATE INDEX kelv_gifts_waiting ON kelv_gifts (account, acknowledged, id);
        )"},
        // Timed battles between Idle players: each battle kept whole with its players, what the server knows of
        // each player's progress, and the attacks sent, which are pushed again until their victim confirms them.
        {24, R"(
            CREATE TABLE kelv_battles (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                record BLOB NOT NULL,
                territories INTEGER NOT NULL,
                gathering_since INTEGER NOT NULL,
                finished INTEGER
            );
            CREATE INDEX kelv_battles_running ON kelv_battles (finished);
            CREATE TABLE kelv_battle_players (
                battle INTEGER NOT NULL REFERENCES kelv_battles (id) ON DELETE CASCADE,
                account INTEGER NOT NULL REFERENCES accounts (id),
                player BLOB NOT NULL,
                territories INTEGER NOT NULL,
                session BLOB,
                PRIMARY KEY (battle, account)
            );
            CREATE TABLE kelv_battle_attacks (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                battle INTEGER NOT NULL REFERENCES kelv_battles (id) ON DELETE CASCADE,
                attacker INTEGER NOT NULL,
                target INTEGER NOT NULL,
                kind INTEGER NOT NULL,
                created INTEGER NOT NULL,
                pushed INTEGER NOT NULL,
                acknowledged INTEGER
            );
            CREATE INDEX kelv_battle_attacks_waiting ON kelv_battle_attacks (battle, acknowledged);
        )"},
        // What the operator of the server decides: the end of each account's suspension, beside the record that
        // holds it too, since every request asks; each warning and suspension with its reason; and the server's own
        // settings, such as whose account players mail as the game's creator.
        {25, R"(
            ALTER TABLE accounts ADD COLUMN suspended_until INTEGER;
            CREATE TABLE sanctions (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                kind INTEGER NOT NULL,
                reason TEXT NOT NULL,
                until INTEGER,
                at INTEGER NOT NULL
            );
            CREATE INDEX sanctions_by_account ON sanctions (account, id);
            CREATE TABLE server_settings (
                name TEXT PRIMARY KEY,
                value TEXT NOT NULL
            ) WITHOUT ROWID;
        )"},
        // Names and addresses that look alike are compared by their skeletons (`LookAlikeKey`), and a login token
        // is over when it has not signed in for a while (`Sessions`).
        {26, R"(
            ALTER TABLE accounts ADD COLUMN name_skeleton TEXT;
            ALTER TABLE accounts ADD COLUMN email_skeleton TEXT;
            CREATE INDEX accounts_by_name_skeleton ON accounts (name_skeleton) WHERE deleted IS NULL;
            CREATE INDEX accounts_by_email_skeleton ON accounts (email_skeleton);
            ALTER TABLE clans ADD COLUMN name_skeleton TEXT;
            CREATE INDEX clans_by_name_skeleton ON clans (name_skeleton);
            ALTER TABLE login_tokens ADD COLUMN last_used INTEGER;
        )",
         FillLookAlikeKeys},
        // The games that the server makes for the ladders, with the teams of each side; the template that each
        // ladder's games are played on; the seasons of the seasonal ladder; and how many games each team finished.
        // Each account's finished games, for the profile's statistics: whether in real time, and whether it was
        // booted from them.
        {27, R"(
            CREATE TABLE games_played (
                account INTEGER NOT NULL REFERENCES accounts (id),
                game INTEGER NOT NULL,
                real_time INTEGER NOT NULL,
                booted INTEGER NOT NULL,
                finished INTEGER NOT NULL,
                PRIMARY KEY (account, game)
            ) WITHOUT ROWID;
            CREATE INDEX games_played_recent ON games_played (account, finished DESC);
            ALTER TABLE ladder_teams ADD COLUMN games INTEGER NOT NULL DEFAULT 0;
            UPDATE ladder_teams SET games = 1;
            CREATE TABLE ladder_templates (
                ladder INTEGER PRIMARY KEY,
                template INTEGER NOT NULL
            );
            CREATE TABLE ladder_seasons (
                ladder INTEGER NOT NULL,
                number INTEGER NOT NULL,
                started INTEGER NOT NULL,
                PRIMARY KEY (ladder, number)
            );
            CREATE TABLE ladder_matches (
                game INTEGER PRIMARY KEY,
                ladder INTEGER NOT NULL,
                season INTEGER NOT NULL,
                created INTEGER NOT NULL,
                finished INTEGER,
                winner INTEGER REFERENCES ladder_teams (id)
            );
            CREATE INDEX ladder_matches_recent ON ladder_matches (ladder, season, created DESC);
            CREATE TABLE ladder_match_teams (
                game INTEGER NOT NULL REFERENCES ladder_matches (game),
                team INTEGER NOT NULL REFERENCES ladder_teams (id),
                side INTEGER NOT NULL,
                PRIMARY KEY (game, team)
            );
            CREATE INDEX ladder_match_teams_by_team ON ladder_match_teams (team);
        )"},
        // The growing delays after wrong passwords for each account (`SignInDelays`), by the wall clock's ticks.
        {28, R"(
            CREATE TABLE sign_in_delays (
                account INTEGER PRIMARY KEY,
                failures INTEGER NOT NULL,
                last INTEGER NOT NULL,
                until INTEGER NOT NULL
            );
        )"},
        // How many times a season's territories changed hands since its picture was drawn (`SeasonPicture`).
        {29, R"(
            ALTER TABLE clan_wars ADD COLUMN thumbnail_dirty INTEGER NOT NULL DEFAULT 1;
        )"},
        // Which server of those that share the database runs each job that one runs at a time, and until when
        // (`Leases`); the ids that servers handed out themselves before are drawn from sequences from now on.
        {30, R"(
            CREATE TABLE leases (
                name TEXT PRIMARY KEY,
                owner TEXT NOT NULL,
                expires INTEGER NOT NULL
            );
        )",
         SequencesAfterHighestIds},
        // Room on the pages of the rows rewritten most, on PostgreSQL (`RoomForUpdatesInPlace`).
        {31, "", RoomForUpdatesInPlace},
        // When each game's timers are next due, in a table of its own: it changes with every turn, and a game's row
        // that held it, its index changed, could never be rewritten in place (`RoomForUpdatesInPlace`). Every game
        // has a row, its time empty while no timer waits.
        {32, R"(
            CREATE TABLE game_wakes (
                game INTEGER NOT NULL REFERENCES games (id),
                wake INTEGER,
                PRIMARY KEY (game)
            ) WITHOUT ROWID;
            CREATE INDEX game_wakes_due ON game_wakes (wake) WHERE wake IS NOT NULL;
            INSERT INTO game_wakes (game, wake) SELECT id, wake FROM games;
            DROP INDEX games_by_wake;
            ALTER TABLE games DROP COLUMN wake;
        )"},
        // The delays after wrong passwords for an account from each network apart (`SignInDelays`), so that a
        // stranger's guesses hold back the stranger and not the owner elsewhere.
        {33, R"(
            CREATE TABLE sign_in_network_delays (
                account INTEGER NOT NULL,
                network TEXT NOT NULL,
                failures INTEGER NOT NULL,
                last INTEGER NOT NULL,
                until INTEGER NOT NULL,
                PRIMARY KEY (account, network)
            );
            CREATE INDEX sign_in_network_delays_by_last ON sign_in_network_delays (last);
        )"},
        // The look-alike keys fold compatibility forms and drop invisible characters first (`LookAlikeKey`). The
        // keys were made again here in one transaction, which held the database for many seconds: step 40 has them
        // made in small batches while the server serves.
        {34, ""},
        // The version that wrote each record kept in its binary form, by which it is read: the record and listing
        // of an account and of a game, a game's turn, a tournament, a template, a mod, a player's results of a
        // level, a toast, points awarded, an Idle gift, session and battle, a player's quick-match settings, a
        // ladder team, a map family, a designed map's details and metadata, and an automatic series' rules; and
        // the version that each process sharing the database reads, until when it said so (`RecordReaders`). A
        // column added with a constant default rewrites no row, on either database.
        {35, R"(
            ALTER TABLE accounts ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE games ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE game_turns ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE tournaments ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE templates ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE mods ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE level_results ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE toasts ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE points_awarded ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE kelv_gifts ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE kelv_sessions ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE kelv_battles ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE quickmatch_players ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE ladder_teams ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE map_families ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE designed_maps ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            ALTER TABLE auto_games ADD COLUMN version INTEGER NOT NULL DEFAULT 208;
            CREATE TABLE record_readers (
                owner TEXT PRIMARY KEY,
                reads INTEGER NOT NULL,
                expires INTEGER NOT NULL
            );
        )",
         UnmarkedReaders},
        // The seasons of the coin leaderboard that each player shows on their profile, and the coins won, by when,
        // that a season's standings sum.
        {37, R"(
            CREATE TABLE coin_leaderboard_shown (
                account INTEGER NOT NULL REFERENCES accounts (id),
                season INTEGER NOT NULL,
                PRIMARY KEY (account, season)
            ) WITHOUT ROWID;
            CREATE INDEX coin_ledger_by_kind ON coin_ledger (kind, at);
        )"},
        // How each player left the dialogs that ask them to rate the game, by which they are asked again or not.
        {38, R"(
            CREATE TABLE rating_asks (
                id INTEGER PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                platform INTEGER NOT NULL,
                result INTEGER NOT NULL,
                stars INTEGER,
                at INTEGER NOT NULL
            );
            CREATE INDEX rating_asks_by_account ON rating_asks (account, at);
        )"},
        // Players' reports of other players, in general, of a game or of a post, for the operator to read
        // (`PlayerReports`); by reporter and time, for the bound on how many one player files.
        {39, R"(
            CREATE TABLE player_reports (
                id INTEGER PRIMARY KEY,
                reporter INTEGER NOT NULL,
                reported INTEGER NOT NULL,
                game INTEGER,
                discussion INTEGER,
                post INTEGER,
                reason TEXT NOT NULL,
                at INTEGER NOT NULL
            );
            CREATE INDEX player_reports_by_reporter ON player_reports (reporter, at);
        )"},
        // The tables whose look-alike keys are to be made again by the server, a few rows at a time, and the last
        // row of each that has new ones (`RefoldLookAlikeKeys`). A new database has none to make.
        {40, R"(
            CREATE TABLE look_alike_refolds (
                name TEXT PRIMARY KEY,
                after INTEGER NOT NULL
            );
            INSERT INTO look_alike_refolds (name, after) SELECT 'accounts', 0 WHERE EXISTS (SELECT 1 FROM accounts);
            INSERT INTO look_alike_refolds (name, after) SELECT 'clans', 0 WHERE EXISTS (SELECT 1 FROM clans);
        )"},
        // The games whose pictures in the lists are to be drawn after the commit that changed their board, with when
        // they were marked (`TurnPictures`).
        {45, R"(
            CREATE TABLE game_pictures_due (
                game INTEGER PRIMARY KEY,
                due INTEGER NOT NULL
            );
        )"},
        // When each player last made a request, to the minute (`NoteLastSeen`); unknown for those who have made none
        // since.
        {47, R"(
            ALTER TABLE accounts ADD COLUMN last_seen INTEGER;
        )"},
        // The maps on which each player has won a game, for the achievements of winning on many different maps; and
        // the players whom each player brought to the game by inviting their address, for those of bringing many.
        {50, R"(
            CREATE TABLE maps_won (
                account INTEGER NOT NULL REFERENCES accounts (id),
                map INTEGER NOT NULL,
                PRIMARY KEY (account, map)
            ) WITHOUT ROWID;
            CREATE TABLE players_brought (
                inviter INTEGER NOT NULL REFERENCES accounts (id),
                invited INTEGER NOT NULL REFERENCES accounts (id),
                PRIMARY KEY (inviter, invited)
            ) WITHOUT ROWID;
        )"},
        // Links that name a signed-in player to one page of the server's site, opened in a browser that holds no
        // sign-in, each good once until it expires (`IssuePageLink`), kept by the digest of its token.
        {58, R"(
            CREATE TABLE page_links (
                digest BLOB PRIMARY KEY,
                account INTEGER NOT NULL REFERENCES accounts (id),
                path TEXT NOT NULL,
                expires INTEGER NOT NULL
            ) WITHOUT ROWID;
            CREATE INDEX page_links_by_account ON page_links (account, expires);
        )"},
        // How many birthdays each account has been told of (`TellBirthday`, which leaves those long past untold, so
        // that no row is written again here).
        {60, R"(
            ALTER TABLE accounts ADD COLUMN birthdays_told INTEGER NOT NULL DEFAULT 0;
        )"},
        // The changes that a program beside the server, such as the operator's, made to what the server keeps of
        // its reads, counted so that the server drops what it kept (`Transaction::Kept`).
        {74, R"(
            CREATE TABLE outside_changes (
                id INTEGER PRIMARY KEY,
                count INTEGER NOT NULL
            );
            INSERT INTO outside_changes (id, count) VALUES (1, 0);
        )"},
        // More room on the pages of accounts, on PostgreSQL (`RoomForEverySaveOfAPage`).
        {141, "", RoomForEverySaveOfAPage},
        // Where each report that players filed of others stands with the triagers: waiting at the first tier or
        // passed on to the second, and when one closed it (`PlayerReports::Waiting`). Those waiting are counted at
        // every triager's poll.
        {202, R"(
            ALTER TABLE player_reports ADD COLUMN tier INTEGER NOT NULL DEFAULT 1;
            ALTER TABLE player_reports ADD COLUMN closed INTEGER;
            CREATE INDEX player_reports_waiting ON player_reports (tier, closed, id);
        )"},
        // What each mod's functions took in the games that the server hosts, a row to each function from each save
        // of a game, never changed (`KeepModPerformance`); rows older than 30 days are dropped every hour.
        {210, R"(
            CREATE TABLE mod_perf (
                mod INTEGER NOT NULL REFERENCES mods (id),
                function TEXT NOT NULL,
                spent REAL NOT NULL,
                times INTEGER NOT NULL,
                at INTEGER NOT NULL
            );
            CREATE INDEX mod_perf_by_mod ON mod_perf (mod, at);
            CREATE INDEX mod_perf_by_at ON mod_perf (at);
        )"},
        // What each address and account stored today of what strangers may write, such as reports and posts, in
        // bytes (`SpendDailyRoom`); yesterday's rows are dropped by the next day's first spend.
        {240, R"(
            CREATE TABLE daily_room (
                day INTEGER NOT NULL,
                spender TEXT NOT NULL,
                bytes INTEGER NOT NULL,
                PRIMARY KEY (day, spender)
            );
        )"},
        // The addresses of suspended accounts that were deleted, each by the digest of its look-alike key, until the
        // suspension ends: nobody signs up with one again meanwhile (`Accounts::EmailInUse`).
        {250, R"(
            CREATE TABLE suspended_addresses (
                digest BLOB PRIMARY KEY,
                until INTEGER NOT NULL
            ) WITHOUT ROWID;
        )"},
        // Who looked up each invite code, and so may join its game (`MayKnowInviteCode`): a row to each player and
        // code, written once.
        {270, R"(
            CREATE TABLE game_invite_code_holders (
                code TEXT NOT NULL COLLATE NOCASE,
                account INTEGER NOT NULL REFERENCES accounts (id),
                PRIMARY KEY (code, account)
            ) WITHOUT ROWID;
        )"},
        // When each invitation by address was last mailed (`MailEmailInvite`), where the server sends mail: the
        // host may send it again a day later.
        {280, R"(
            ALTER TABLE game_email_invites ADD COLUMN last_mailed INTEGER;
        )"},
        // A mark on each game that every change to it sets anew, so that a process tells by the mark alone whether a
        // game that it keeps decoded is still the stored one (`MarkEveryChangeOfAGame`).
        {290, "", MarkEveryChangeOfAGame},
        // The games' marks, read alone, beside their records (`IndexTheMarks`).
        {300, "", IndexTheMarks},
    };
    return kSteps;
}

}  // namespace quorvel::server
