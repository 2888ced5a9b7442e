/*
 * Sends mail and starts forum threads from one form, pages through the player's mail, and shows
 * the mail found for one player. Each request goes out through WaitDialogVM::During, and its reply
 * handler changes the screen or opens the next one. The mail list is made first, filled by Refresh
 * and pushed once its first page is in, while the search fetches its results and then makes a
 * screen from them. Both lists draw their rows with DiscussionRow, which the forum code declares.
 */
#include "client/screens/community/mail/mail_scenes.hpp"

#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

// Writing.

CreateDiscussionScene::CreateDiscussionScene(StackRef stack, std::string header,
                                             std::optional<PlayerIDType> sendingMailTo,
                                             std::optional<PublicForum> forumOpt, bool isClanForum)
    : Screen(stack, "Create Discussion", std::move(header)),
      _sendingMailTo(sendingMailTo),
      _forumOpt(std::move(forumOpt)),
      _isClanForum(isClanForum) {}

// The id decides who gets the mail; the name is used for the header alone. A set _sendingMailTo is
// also what later marks the form as mail and not a thread.
void CreateDiscussionScene::InitSendMail(StackRef stack, PlayerIDType sendMailTo, const std::string& playerName) {
    PushScreen<CreateDiscussionScene>(stack, "Sending mail to " + RichTextUtility::Literal(playerName), sendMailTo,
                                      std::nullopt, false);
}

void CreateDiscussionScene::InitCreateForumThread(StackRef stack, std::optional<PublicForum> forumOpt,
                                                  bool isClanForum) {
    // SubmitClicked picks its request from these two values, so a form with neither could send
    // nothing. Throwing here stops it before the player has written a word. If both are given, the
    // public forum wins, in the header as in SubmitClicked.
    if (!forumOpt && !isClanForum) {
        throw std::logic_error("No forum");
    }
    // Built before the push, because forumOpt is moved from there and its name could no longer be
    // read.
    std::string header = forumOpt ? "Posting to " + RichTextUtility::Literal(forumOpt->Name) + " Forum"
                                  : std::string("Posting to clan forum");
    PushScreen<CreateDiscussionScene>(stack, std::move(header), std::nullopt, std::move(forumOpt), isClanForum);
}

void CreateDiscussionScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(FormRow("Subject", TextField(SubjectField, "Subject")), TextArea(InputField, "Write here", 10),
                      Row(SecondaryButton(SearchPrivateDiscussionsBtn, "Earlier mail").WithIcon("search"), Spacer(),
                          PrimaryButton(SubmitBtn, _sendingMailTo ? "Send" : "Create thread").WithIcon("send")))
                   .Gap(Theme::kGroupGap));
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
    // Looking up earlier mail needs a player, so a thread form hides the button. The handler
    // dereferences _sendingMailTo and is therefore added just when it is set.
    SearchPrivateDiscussionsBtn->Owner().SetActive(_sendingMailTo.has_value());
    if (_sendingMailTo) {
        SearchPrivateDiscussionsBtn->Clicked.Add(
            *this, [this] { SearchPrivateDiscussionsScene::Open(Stack(), *_sendingMailTo); });
    }
}

void CreateDiscussionScene::SubmitClicked() {
    // Text of nothing but spaces counts as empty below, and the trimmed text is what gets sent.
    const std::string subject = Trim(SubjectField->Text());
    const std::string body = Trim(InputField->Text());
    if (subject.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a subject");
        return;
    }
    if (body.empty()) {
        AlertVM::DoPopup(Stack(), "You must enter a body");
        return;
    }
    const bool mail = _sendingMailTo.has_value();
    // The three requests all answer with a discussion id, so one handler serves them. The two
    // errors caught first show a popup and return without closing, which keeps the form and its
    // text for another try.
    auto handle = Bind([this, mail](const Reply<DiscussionIDType>& reply) {
        if (reply.Is(ErrorTypes::StringTooLong)) {
            AlertVM::DoPopup(Stack(), "Sorry, your message or subject was too long.  Please shorten it and try again");
            return;
        }
        if (mail && reply.Is(ErrorTypes::CannotCreatePrivateMessageWithBlacklister)) {
            AlertVM::DoPopup(Stack(), "Sorry, this player has you on their block list, so you cannot mail them.");
            return;
        }
        // Must stay ahead of Close and of reading reply.Value: any other error leaves from here
        // with the form still open.
        reply.ThrowIfError();
        // The stack and the forum are copied out before Close, so that what follows does not read
        // members of a screen that has been closed. The popup or the new thread then opens on the
        // stack itself.
        StackRef stack = Stack();
        const std::optional<PublicForum> forum = _forumOpt;
        Close();
        if (mail) {
            AlertVM::DoPopup(stack, "Sent!");
        } else {
            DiscussionScene::Open(stack, reply.Value, forum, 0);
        }
    });
    // Mail is tested first, then the public forum, then the clan's, which matches the header's
    // choice. Forms made through the two Init functions do not reach the final throw, since each
    // of them sets one of the three.
    if (mail) {
        Message::CreatePrivateDiscussionAsync(
            SignIn::AuthOpt(), subject, std::vector<PlayerIDType>{*_sendingMailTo}, body,
            WaitDialogVM::During(Stack(), "Sending mail...", "CreatePrivateDiscussion", std::move(handle)));
    } else if (_forumOpt) {
        Message::CreateForumThreadAsync(
            SignIn::AuthOpt(), _forumOpt->ID, subject, body,
            WaitDialogVM::During(Stack(), "Creating thread...", "CreateForumThread", std::move(handle)));
    } else if (_isClanForum) {
        Message::CreateClanForumThreadAsync(
            SignIn::AuthOpt(), subject, body,
            WaitDialogVM::During(Stack(), "Creating thread...", "CreateClanForumThread", std::move(handle)));
    } else {
        throw std::logic_error("No value");
    }
}

// The mail.

PrivateMailScene::PrivateMailScene(StackRef stack) : Screen(stack, "Private Mail", "Mail") {}

void PrivateMailScene::Open(StackRef stack) {
    // The screen is made but not yet shown; the continuation pushes it when the first page has
    // been drawn. If that read fails, Refresh throws before it gets to the continuation and
    // nothing is pushed.
    PrivateMailScene& scene = MakeScreen<PrivateMailScene>(stack);
    scene.Refresh(0, scene.Bind([&scene] { scene.Push(); }));
}

void PrivateMailScene::Build() {
    ScreenPage(HeaderTools(IconButton(RefreshBtn, "refresh").Named("RefreshBtn"), TopRightControlPlaceholder()),
               Column(List().As(ThreadsContainer), Embed(_paging).As(PagingContainer)).Gap(Theme::kGroupGap));
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(_offset, {}); });
}

void PrivateMailScene::SceneActivated(SceneAnimation anim) {
    // Other ways of becoming active do not read again, as Open has filled the list just before its
    // push. The current _offset is kept, so the player returns to the same page.
    if (anim == SceneAnimation::FromLeft) {
        Refresh(_offset, {});
    }
}

void PrivateMailScene::Refresh(int offset, std::function<void()> contOpt) {
    // The list's reply also says whether any mail is still unread.
    MessageExtrasVM::CheckMailWithNextRequest();
    // This has to be the next request after CheckMailWithNextRequest, or the unread check would go
    // with some other one.
    Message::GetPrivateMessagesAsync(
        SignIn::AuthOpt(), offset, NumPerPage,
        WaitDialogVM::During(
            Stack(), "Getting mail...", "GetPrivateMessages",
            Bind([this, offset, contOpt = std::move(contOpt)](const Reply<std::optional<DiscussionInfos>>& reply) {
                // A failed read throws before anything is touched, so the rows, the paging and
                // _offset still describe the page on show. A reply without a value is treated as
                // an empty list.
                reply.ThrowIfError();
                const DiscussionInfos infos = reply.Value.value_or(DiscussionInfos{});
                // Set from the reply and not on the click, so that RefreshBtn always rereads the
                // page that was last shown.
                _offset = offset;
                // Set up anew on each read, since the total may have changed. Choosing a page
                // calls Refresh again with its offset, and that ends up back here.
                _paging->Init(Stack(), "Mail", offset, infos.TotalDiscussions, NumPerPage,
                              Bind([this](int newOffset) { Refresh(newOffset, {}); }), true);
                // Rows are appended below, so without this each refresh would add the page a
                // second time.
                ThreadsContainer->DestroyChildren();
                for (const DiscussionInfo& info : infos.Discussions) {
                    DiscussionRow(Stack(), info, std::nullopt, true).AddTo(*ThreadsContainer);
                }
                if (infos.Discussions.empty()) {
                    EmptyState("mail", "No mail yet", "Mail that you send and receive shows here.")
                        .AddTo(*ThreadsContainer);
                }
                // Empty for paging and refreshing, set for Open. It runs last so that the pushed
                // screen already has its rows.
                if (contOpt) {
                    contOpt();
                }
            })));
}

// Searching.

SearchPrivateDiscussionsScene::SearchPrivateDiscussionsScene(StackRef stack, std::vector<DiscussionInfo> found)
    : Screen(stack, "Search Private Discussions", "Earlier mail"), _found(std::move(found)) {}

// No screen exists while the search runs, so the handler captures just the stack. A reply without
// a value still pushes the screen, which then reads "0 results" above the empty note.
void SearchPrivateDiscussionsScene::Open(StackRef stack, PlayerIDType player) {
    Message::SearchPrivateDiscussionsAsync(
        SignIn::AuthOpt(), player,
        WaitDialogVM::During(stack, "Searching...", "SearchPrivateDiscussions",
                             [stack](const Reply<std::optional<std::vector<DiscussionInfo>>>& reply) {
                                 reply.ThrowIfError();
                                 PushScreen<SearchPrivateDiscussionsScene>(
                                     stack, reply.Value.value_or(std::vector<DiscussionInfo>{}));
                             }));
}

void SearchPrivateDiscussionsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Caption(ResultsLabel, fmt::format("{} results", _found.size())), List().As(ResultsContainer))
                   .Gap(Theme::kItemGap));
    // The rows are drawn once from _found, which is not read again. Unlike the mail list, they
    // pass false for allowHighlight.
    for (const DiscussionInfo& info : _found) {
        DiscussionRow(Stack(), info, std::nullopt, false).AddTo(*ResultsContainer);
    }
    if (_found.empty()) {
        EmptyState("mail", "No mail found", "You have not exchanged mail with this player.").AddTo(*ResultsContainer);
    }
}

}  // namespace quorvel
