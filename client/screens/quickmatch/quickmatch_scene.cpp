#include "client/screens/quickmatch/quickmatch_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/quickmatch/leaderboards_scene.hpp"
#include "client/screens/quickmatch/quickmatch_voting_scenes.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "client/screens/quickmatch/templates_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kArea = "QuickmatchScene";

/// The frames of the introduction are drawn a little outside what they point at.
constexpr float kFrameWidth = 3;
/// How often the introduction looks again where the controls that it points at are.
constexpr double kIntroductionFollowSeconds = 0.05;

int AvailableCoins() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return player ? std::max(0, player->CachedAvailableCoins) : 0;
}

}  // namespace

QuickmatchScene::QuickmatchScene(StackRef stack, GetQuickmatchSettingsReturn loaded)
    : Screen(stack, "Quickmatch", "Quick-match"), _loaded(std::move(loaded)) {}

void QuickmatchScene::Open(StackRef stack) {
    Message::GetQuickmatchSettingsAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(stack, "Getting quickmatch settings...", "GetQuickmatchSettings",
                                                [stack](Reply<std::optional<GetQuickmatchSettingsReturn>> reply) {
                                                    PushScreen<QuickmatchScene>(stack, std::move(reply.Require()));
                                                }));
}

void QuickmatchScene::Build() {
    _saves = std::make_unique<QuickmatchSaves>(QuickmatchSaves::Hooks{
        .Delay = [this](std::string name, int ms,
                        std::function<void()> action) { TimerVM::Delay(std::move(name), ms, Bind(std::move(action))); },
        .WaitDialogActive = [this] { return WaitDialogVM::IsActive(Stack()); },
        .Popup = [this](const std::string& text) { AlertVM::DoPopup(Stack(), text); },
        .Send =
            [this](const QuickmatchPlayerSettings& settings, const QuickmatchSaves::Templates& desired,
                   bool withWaitDialog, std::function<void(bool)> done) {
                auto answered = Bind([done = std::move(done)](Reply<> reply) {
                    done(!reply.Error);
                    reply.ThrowIfError();
                });
                const Auth auth = SignIn::AuthOpt();
                if (withWaitDialog) {
                    Message::SetQuickmatchSettingsAsync(
                        auth, settings.MDMaxGamesAtOnce, settings.MinCoins, settings.MaxCoins, desired,
                        WaitDialogVM::During(Stack(), "Saving...", "SetQuickmatchSettings", std::move(answered)));
                } else {
                    Message::SetQuickmatchSettingsAsync(auth, settings.MDMaxGamesAtOnce, settings.MinCoins,
                                                        settings.MaxCoins, desired, std::move(answered));
                }
            },
        .Log = [](const std::string& line) { Logging::Log(kArea, line); }});

    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Lead(), MultiDaySection(), CoinSection(),
                      Wrap(SecondaryButton(TemplatesBtn, "Templates").WithIcon("view_list"),
                           SecondaryButton(VotingBtn, "Voting").WithIcon("how_to_vote"),
                           SecondaryButton(LeaderboardsBtn, "Leaderboards").WithIcon("leaderboard"))
                          .Gap(Theme::kItemGap))
                   .Gap(Theme::kGroupGap));
    Utility::LinkSliderAndTextBox(*MinCoinsSlider, *MinCoinsBox);
    Utility::LinkSliderAndTextBox(*MaxCoinsSlider, *MaxCoinsBox);
    Utility::LinkSliderAndTextBox(*MultiDaySlider, *MultiDayBox);
    Fill(_loaded);
    ListenToControls();
    GetScene()->OverrideBackButtonOpt = [this] {
        if (!_saves->Dirty()) {
            return true;
        }
        CloseClicked();
        return false;
    };
    if (_loaded.JustCreated) {
        ShowDialog<QuickmatchIntroductionDialog>(GenericContainer(), Stack(), *this);
    }
}

Node QuickmatchScene::Lead() {
    return CardPanel(
        Row(IconTile("bolt", Tone::Warning),
            Column(Subheading("Real-time game"),
                   Caption("Play a fast game now against players of your level, on one of your templates."))
                .Gap(Theme::kTightGap)
                .Grow(),
            PrimaryButton(PlayNowBtn, "Play now").WithIcon("play_arrow").Default())
            .Gap(Theme::kItemGap),
        Paragraph({WinsLabel, ""}).Hidden());
}

Node QuickmatchScene::MultiDaySection() {
    return Section(
        "Multi-day games",
        CardPanel(SwitchRow(MultiDayToggle, "Play multi-day games",
                            "Slower games, a turn a day, started for you as players are found"),
                  Column(FormRow("Games at once",
                                 Row(SliderBar(MultiDaySlider, 1, QuickmatchSaves::kMostMultiDayGames, 1).Grow(),
                                     NumberField(MultiDayBox))
                                     .Gap(Theme::kItemGap)))
                      .As(MultiDaySliderAndBoxContainer))
            .As(QuickmatchIntroductionDialogAnchor));
}

Node QuickmatchScene::CoinSection() {
    return Section(
               "Coin wager",
               CardPanel(
                   SwitchRow(CoinWagerToggle, "Wager coins", "Play for coins against players who wager as much"),
                   Column(
                       FormRow(
                           "Smallest wager",
                           Row(SliderBar(MinCoinsSlider, 0, 0).Grow(), NumberField(MinCoinsBox)).Gap(Theme::kItemGap)),
                       FormRow(
                           "Largest wager",
                           Row(SliderBar(MaxCoinsSlider, 0, 0).Grow(), NumberField(MaxCoinsBox)).Gap(Theme::kItemGap)))
                       .Gap(Theme::kItemGap)
                       .As(CoinSlidersContainer)))
        .As(CoinWagerContainer);
}

void QuickmatchScene::ListenToControls() {
    TemplatesBtn->Clicked.Add(*this, [this] {
        PushScreen<TemplatesScene>(
            Stack(), _saves->Settings, _templateInfos,
            Bind([this](const TemplatesScene::Templates& chosen) { _saves->Settings.SetTemplatesDict(chosen); }),
            Bind([this] { MarkDirty("templatesScene"); }), Bind([this] { _saves->ClearPendingSaves(); }));
    });
    VotingBtn->Clicked.Add(*this, [this] { QuickmatchVotingScene::Open(Stack()); });
    LeaderboardsBtn->Clicked.Add(*this, [this] { LeaderboardsScene::Open(Stack(), _saves->Settings, _templateInfos); });
    MultiDayToggle->ValueChanged.Add(*this, [this](bool on) {
        if (_settingValues) {
            return;
        }
        MultiDaySliderAndBoxContainer->SetActive(on);
        _saves->Settings.MDMaxGamesAtOnce = on ? SharedUtility::ParseOrZero(MultiDayBox->Text()) : 0;
        MarkDirty("MultiDayToggle");
    });
    MultiDayBox->ValueChanged.Add(*this, [this](const std::string& text) {
        if (!_settingValues) {
            _saves->Settings.MDMaxGamesAtOnce = std::max(0, SharedUtility::ParseOrZero(text));
            MarkDirty("MultiDayBox");
        }
    });
    MinCoinsBox->ValueChanged.Add(*this, [this](const std::string& text) {
        if (!_settingValues) {
            _saves->Settings.MinCoins = std::max(0, SharedUtility::ParseOrZero(text));
            MarkDirty("MinCoinsBox");
        }
    });
    MaxCoinsBox->ValueChanged.Add(*this, [this](const std::string& text) {
        if (!_settingValues) {
            _saves->Settings.MaxCoins = std::max(0, SharedUtility::ParseOrZero(text));
            MarkDirty("MaxCoinsBox");
        }
    });
    CoinWagerToggle->ValueChanged.Add(*this, [this](bool on) {
        CoinSlidersContainer->SetActive(on);
        if (_settingValues) {
            return;
        }
        _saves->Settings.MinCoins = on ? std::max(0, SharedUtility::ParseOrZero(MinCoinsBox->Text())) : 0;
        _saves->Settings.MaxCoins = on ? std::max(0, SharedUtility::ParseOrZero(MaxCoinsBox->Text())) : 0;
        MarkDirty("CoinWagerToggle");
    });
    PlayNowBtn->Clicked.Add(*this, [this] { PlayNowClicked(); });
}

void QuickmatchScene::Fill(const GetQuickmatchSettingsReturn& loaded) {
    _saves->Settings = loaded.Settings.value();
    _templateInfos = loaded.TemplatesInfo;
    QuickmatchPlayerSettings& settings = _saves->Settings;
    WinsLabel->SetText(QuickmatchTexts::WinsText(settings));
    WinsLabel->Owner().SetActive(settings.CachedNumWins > 0);
    const int coins = AvailableCoins();
    MinCoinsSlider->SetRange(0, static_cast<float>(coins));
    MaxCoinsSlider->SetRange(0, static_cast<float>(coins));
    TemplatesBtn->Owner().SetActive(settings.TemplatesDict().size() > 1);
    const auto ratings = settings.RatingsDict();
    const auto global = ratings.find(std::string(QuickmatchRatingCategory::Global));
    LeaderboardsBtn->Owner().SetActive(global != ratings.end() && global->second.Rating >= 100.0);
    VotingBtn->Owner().SetActive(settings.VotesUnlocked > 0);
    {
        _settingValues = true;
        const struct Done {
            bool& Flag;
            ~Done() { Flag = false; }
        } done{_settingValues};
        MultiDayBox->SetText(std::to_string(settings.MDMaxGamesAtOnce == 0 ? 1 : settings.MDMaxGamesAtOnce));
        MultiDayToggle->SetIsOn(settings.MDMaxGamesAtOnce > 0);
        MultiDaySliderAndBoxContainer->SetActive(settings.MDMaxGamesAtOnce > 0);
        const bool wagering = settings.MaxCoins > 0 || settings.MinCoins > 0;
        CoinWagerContainer->SetActive(wagering || coins > 0);
        CoinWagerToggle->SetIsOn(wagering);
        CoinSlidersContainer->SetActive(wagering);
        MinCoinsBox->SetText(std::to_string(settings.MinCoins));
        MaxCoinsBox->SetText(std::to_string(settings.MaxCoins));
    }
    if (coins < settings.MaxCoins) {
        Logging::Log(kArea, "We only have {} but settings calls for {} coins.  Reducing our amount and setting dirty",
                     coins, settings.MaxCoins);
        _settingValues = true;
        MaxCoinsBox->SetText(std::to_string(coins));
        _settingValues = false;
        settings.MaxCoins = coins;
        MarkDirty("MaxCoinsBox");
        if (settings.MaxCoins == 0) {
            CoinWagerContainer->SetActive(false);
        }
    }
}

void QuickmatchScene::Refresh() {
    Message::GetQuickmatchSettingsAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(Stack(), "Getting quickmatch settings...", "GetQuickmatchSettings",
                                                Bind([this](Reply<std::optional<GetQuickmatchSettingsReturn>> reply) {
                                                    Fill(reply.Require());
                                                })));
}

void QuickmatchScene::SceneActivated(SceneAnimation anim) {
    if (anim != SceneAnimation::FromLeft) {
        return;
    }
    if (_saves->Dirty()) {
        Logging::Log(kArea, "Skipping activated refresh since we're dirty");
        return;
    }
    Logging::Log(kArea, "Invoking activated refresh");
    Refresh();
}

void QuickmatchScene::CloseClicked() {
    _saves->SaveIfDirty(true, Bind([this] { Screen::Close(); }));
}

void QuickmatchScene::PlayNowClicked() {
    _saves->SaveIfDirty(true, Bind([this] { RequestGame(); }));
}

void QuickmatchScene::RequestGame() {
    Message::QuickmatchRTRequestAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(
            Stack(), "Requesting game...", "QuickmatchRTRequest",
            Bind([this](Reply<std::optional<QuickmatchRTRequestReturn>> reply) {
                const QuickmatchRTRequestReturn& answer = reply.Require();
                if (answer.RequestID && !answer.GameID) {
                    const auto templates = _saves->Settings.TemplatesDict();
                    std::vector<GameTemplateInfo> waitedOn;
                    for (const GameTemplateInfo& info : _templateInfos) {
                        const auto found = templates.find(info.ID);
                        if (found != templates.end() && Quickmatch::IsEnabled(found->second, true)) {
                            waitedOn.push_back(info);
                        }
                    }
                    const bool several = waitedOn.size() > 1;
                    PushScreen<QuickmatchWaitingScene>(Stack(), _saves->Settings.RatingsDict(), std::move(waitedOn),
                                                       *answer.RequestID, several, QuickmatchWaitingScene::Callbacks{});
                } else if (answer.RequestID) {
                    Open::MultiPlayerGame(Stack(), *answer.GameID, "QuickmatchRT2", false);
                } else {
                    Assert::Fatal(answer.GameID.has_value(), "No request or game");
                    AlertVM::DoPopup(Stack(),
                                     "You must take your turn in this game before starting a new real-time game");
                    Open::MultiPlayerGame(Stack(), *answer.GameID, "QuickmatchRT1", false);
                }
            })));
}

QuickmatchIntroductionDialog::QuickmatchIntroductionDialog(StackRef stack, QuickmatchScene& parent)
    : Dialog(stack), _parent(parent) {}

void QuickmatchIntroductionDialog::Build() {
    DialogWindow("Welcome to quick-match",
                 Row(IconTile("bolt", Tone::Warning),
                     Column(Paragraph("Press Play now to be matched with another player in a real-time game, right "
                                      "away."),
                            Paragraph("Turn on multi-day games and the game starts slower games for you as players "
                                      "are found, up to as many at once as you choose."))
                         .Gap(Theme::kItemGap)
                         .Grow())
                     .Gap(Theme::kItemGap),
                 Actions(PrimaryButton("Got it", [this] { Close(); })))
        .Width(Theme::kMediumDialogWidth);
    Frame(_parent.PlayNowBtn->Owner(), true);
    Frame(MultiDayFrame(), true);
    // It stands below what it points at, never over it, and follows the screen as it is laid out and resized.
    SetPosition = false;
    PmqExtenz::StartInterval(*this, kIntroductionFollowSeconds, [this] {
        FollowAnchor();
        return true;
    });
}

Object& QuickmatchIntroductionDialog::MultiDayFrame() const {
    // The card around the switch, whose margin keeps the frame off the switch's words.
    Object& row = _parent.MultiDayToggle->Owner();
    return row.Parent() ? *row.Parent() : row;
}

void QuickmatchIntroductionDialog::FollowAnchor() {
    if (!_parent.QuickmatchIntroductionDialogAnchor || !Owner().Parent()) {
        return;
    }
    const Rect anchor = _parent.QuickmatchIntroductionDialogAnchor->RectTransform().ScreenRect();
    const Vector2 place{anchor.Center().x, anchor.Y - Theme::kItemGap * UIScale::CanvasScale()};
    if (_placedAt != place) {
        _placedAt = place;
        PlaceAt(place, {0.5f, 1});
    }
}

void QuickmatchIntroductionDialog::Frame(Object& target, bool on) {
    Node(target).Border(on ? Theme::kPrize : Theme::kPrize.WithAlpha(0), on ? kFrameWidth : 0);
}

void QuickmatchIntroductionDialog::Close() {
    if (_parent.PlayNowBtn) {
        Frame(_parent.PlayNowBtn->Owner(), false);
    }
    if (_parent.MultiDayToggle) {
        Frame(MultiDayFrame(), false);
    }
    Dialog::Close();
}

}  // namespace quorvel
