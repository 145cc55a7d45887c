/*
 * Carries out the extension commands on one OpenBrowser. A handler with fields to read parses them
 * first and only then calls the browser's client, so a malformed payload throws before anything
 * has changed. Returning means success, and the response string is filled only where there is
 * something to say. Commands that make the subscription listen do so before they start their work,
 * and reply commands hand an id to the client and throw when nothing waits under it.
 * openExtendedBrowser builds the object the handlers work on, including the event groups that
 * subscribe changes later.
 */
#include "ExtensionCommands.h"

#include <stdexcept>

#include "BrowserCommands.h"
#include "BrowserEventWriter.h"
#include "EventGroupNames.h"
#include "ExtensionPayloads.h"
#include "FreeText.h"
#include "PayloadFields.h"
#include "PdfSettings.h"

namespace ondrel {
namespace {

// One payload is one key event. A typed letter therefore takes several commands: down, char and
// up.
void key(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::Key key = payloads::key(payload);
  browser.client->sendKeyEvent(key.type, key.modifiers, key.windowsKeyCode, key.character);
}

// The whole payload is the text. It is unescaped but never split, so commas and bars in it are
// ordinary characters.
void text(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->commitText(CefString(unescapeFreeText(payload)));
}

void focus(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFocus(namedFlag(payload, "focus"));
}

void goBack(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->goBack();
}

void goForward(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->goForward();
}

void stopLoad(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->stopLoad();
}

// Starts the script and reports nothing about its result. A peer that wants the value uses
// evaluate, which carries an evalId.
void executeScript(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->executeJavaScript(CefString(unescapeFreeText(payload)));
}

void evaluate(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::Evaluation evaluation = payloads::evaluation(payload);
  // Listening comes before the evaluation starts, because the result arrives as an event and could
  // otherwise come before anything listens. Parsing comes before both, so a bad payload leaves the
  // subscription as it was.
  browser.subscription.listen(*browser.client);
  browser.client->evaluate(evaluation.evalId, evaluation.expression);
}

// Loads a url under a loadId of the peer's choosing, which travels with the load so that its
// events can be matched to this command. As in evaluate, the subscription listens before the load
// starts.
void loadTold(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::ToldLoad load = payloads::toldLoad(payload);
  browser.subscription.listen(*browser.client);
  browser.client->loadURLTold(load.loadId, CefString(load.url));
}

void invalidate(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->invalidate();
}

void frameRate(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFrameRate(payloads::frameRate(payload));
}

void zoom(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setZoomLevel(payloads::zoomLevel(payload));
}

// The client returns false when no dialog waits under this id. That becomes an error, so the peer
// learns that its reply reached nothing. The other reply commands follow the same pattern.
void dialogReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::DialogReply reply = payloads::dialogReply(payload);
  if (!browser.client->replyToDialog(reply.dialogId, reply.accept, CefString(reply.userInput)))
    throw std::out_of_range("no dialog " + std::to_string(reply.dialogId) + " waiting");
}

void expose(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::Exposure exposure = payloads::exposure(payload);
  browser.subscription.listen(*browser.client);
  // An empty string means the function was exposed; otherwise it is the reason for the refusal,
  // passed on unchanged as the error's text. postMessage and serveFolder use the same convention.
  const std::string why = browser.client->exposeFunction(exposure.name, exposure.origins);
  if (!why.empty())
    throw std::invalid_argument(why);
}

// Settles a page's call to an exposed function, by the callId that onPageCall gave the peer.
void callReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::CallReply reply = payloads::callReply(payload);
  if (!browser.client->replyToCall(reply.callId, reply.ok, reply.value))
    throw std::out_of_range("no call " + std::to_string(reply.callId) + " waiting");
}

void postMessage(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::PageMessage message = payloads::pageMessage(payload);
  const std::string why = browser.client->postToPage(message.type, message.detailJson);
  if (!why.empty())
    throw std::invalid_argument(why);
}

void serveFolder(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::ServedFolder served = payloads::servedFolder(payload);
  const std::string why = browser.client->serveFolder(served.origin, served.folder);
  if (!why.empty())
    throw std::invalid_argument(why);
}

// Decides a request that onRequest announced. For a "respond" answer only the status and headers
// travel here; requestBody and requestEnd bring the rest under the same requestId.
void requestReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::RequestReply reply = payloads::requestReply(payload);
  if (!browser.client->answerRequest(reply.requestId, reply.answer))
    throw std::out_of_range("no request " + std::to_string(reply.requestId) + " waiting");
}

// Adds one decoded piece to the body of a request, with flow control. The peer can tell three
// outcomes apart: an untouched response means go on, "full" means pause, and an error means the
// piece was lost or has no body to go to.
void requestBody(OpenBrowser& browser, const std::string& payload, std::string& response) {
  const payloads::RequestBody body = payloads::requestBody(payload);
  switch (browser.client->appendRequestBody(body.requestId, body.bytes)) {
    case BodyPiece::kGone:
      throw std::out_of_range("no body of request " + std::to_string(body.requestId) + " waiting");
    case BodyPiece::kFull:
      // Still a success, unlike kOverflow below: the command is answered normally, and the word
      // asks the peer to hold back its next piece.
      response = "full";
      break;
    case BodyPiece::kOverflow:
      // The piece was dropped, so the peer has to send the same bytes again after the event. Going
      // on with the next piece would leave a hole in the body.
      throw std::length_error("the body of request " + std::to_string(body.requestId) +
                              " is full: the piece was not taken; wait for "
                              "browser_onRequestBodyWanted_");
    case BodyPiece::kTaken:
      break;
  }
}

// Closes the body that requestBody filled. It throws when no body waits under the id, so a second
// end for the same request is reported to the peer once the first has closed it.
void requestEnd(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::RequestEnd end = payloads::requestEnd(payload);
  if (!browser.client->endRequestBody(end.requestId, end.ok))
    throw std::out_of_range("no body of request " + std::to_string(end.requestId) + " waiting");
}

void authReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::AuthReply reply = payloads::authReply(payload);
  if (!browser.client->answerAuth(reply.authId, reply.ok, CefString(reply.username),
                                  CefString(reply.password)))
    throw std::out_of_range("no credentials " + std::to_string(reply.authId) + " waiting");
}

// Shares payloads::decision with permissionReply. The name passed in serves the error messages, so
// that a bad id is reported as certificateId here and permissionId there.
void certificateReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::Decision reply = payloads::decision(payload, "certificateId");
  if (!browser.client->answerCertificate(reply.id, reply.allow))
    throw std::out_of_range("no certificate " + std::to_string(reply.id) + " waiting");
}

void permissionReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::Decision reply = payloads::decision(payload, "permissionId");
  if (!browser.client->answerPermission(reply.id, reply.allow))
    throw std::out_of_range("no permission request " + std::to_string(reply.id) + " waiting");
}

void edit(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->edit(payloads::editCommand(payload));
}

// Starts a search, or goes on with one when findNext is set. The matches themselves arrive later
// through onFindResult, hence the listen before the call.
void find(OpenBrowser& browser, const std::string& payload, std::string& answer) {
  const payloads::Find find = payloads::find(payload);
  browser.subscription.listen(*browser.client);
  const int number =
      browser.client->find(CefString(find.text), find.forward, find.matchCase, find.findNext);
  // The response stays as it was when the client returns zero or less, so a number in the answer
  // always stands for a search.
  if (number > 0)
    answer = std::to_string(number);
}

// Unlike find, this puts the client's number in the answer whatever it is, zero included.
void stopFinding(OpenBrowser& browser, const std::string& payload, std::string& answer) {
  answer = std::to_string(browser.client->stopFinding(namedFlag(payload, "clearSelection")));
}

// Everything that can be refused early is checked in turn: the fields, then the settings, then the
// folder. Only then does the subscription listen and the printing start, so a refused job never
// produces an event.
void printPdf(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::PdfJob job = payloads::pdfJob(payload);
  CefPdfPrintSettings settings;
  if (const std::string why = readPdfSettings(job.settingsJson, settings); !why.empty())
    throw std::invalid_argument(why);
  if (const std::string why = checkPdfFolder(job.path); !why.empty())
    throw std::invalid_argument(why);
  browser.subscription.listen(*browser.client);
  // False means a job with this pdfId is still running. The id is what ties onPdfResult to its
  // job, so two running jobs may not share one.
  if (!browser.client->printToPdf(job.pdfId, CefString(job.path), settings))
    throw std::invalid_argument("PDF " + quoted(job.pdfId) + " is printing already");
}

void downloadReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::DownloadReply reply = payloads::downloadReply(payload);
  if (!browser.client->answerDownload(reply.downloadId, reply.answer, CefString(reply.path)))
    throw std::out_of_range("no download " + std::to_string(reply.downloadId) + " waiting");
}

// Acts on a download already under way, whereas downloadReply answers one still waiting for its
// decision. The two errors differ accordingly: "in progress" here, "waiting" there.
void downloadControl(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::DownloadAct act = payloads::downloadAct(payload);
  if (!browser.client->controlDownload(act.downloadId, act.control))
    throw std::out_of_range("no download " + std::to_string(act.downloadId) + " in progress");
}

void fileDialogReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::FileDialogReply reply = payloads::fileDialogReply(payload);
  // Converts each UTF-8 path to a CefString. An empty list is passed on as it is, and refusing it
  // would be the client's business.
  std::vector<CefString> files(reply.paths.begin(), reply.paths.end());
  if (const std::string why = browser.client->answerFileDialog(reply.dialogId, files); !why.empty())
    throw std::out_of_range(why);
}

// A cancelled menu takes the same way as a choice: payloads::contextMenuReply gives it the
// commandId -1, which no parsed command can have.
void contextMenuReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const payloads::ContextMenuReply reply = payloads::contextMenuReply(payload);
  if (!browser.client->answerContextMenu(reply.menuId, reply.commandId, reply.eventFlags))
    throw std::out_of_range("no context menu " + std::to_string(reply.menuId) + " waiting");
}

// Replaces the whole set of groups rather than adding to it: after "load,dialog", the payload
// "load" turns dialogs off. The groups object is shared with SubscribedEvents, so the change
// counts for events from then on.
void subscribe(OpenBrowser& browser, const std::string& payload, std::string&) {
  EventGroups& groups = *browser.subscription.groups;
  // Read before the change, since afterwards the old state is gone. Going from "load,dialog" (bits
  // 1 and 16, so 17) to "load" (1) makes this true and the later test false, and the waiting
  // dialogs are dismissed.
  const bool dialogs = groups.has(EventGroup::kDialog);
  // eventGroupBits throws on an unknown group before its result is used, so a misspelt name leaves
  // the old subscription whole.
  groups.set(eventGroupBits(payload));
  // A page must never wait on a dialog nobody is told of any more.
  if (dialogs && !groups.has(EventGroup::kDialog))
    browser.client->dismissDialogs();
  browser.client->closeUnwanted();
  browser.subscription.subscribed(*browser.client);
}

// The core's mouse commands, with their optional fields; without any that
// parse, the core's command runs as it is.
void mouseClick(OpenBrowser& browser, const std::string& payload, std::string& response) {
  // No value means the payload carries no usable button. The same payload then goes to the core's
  // command unchanged, and a peer that knows only the four core fields sees the core's behaviour.
  const auto click = payloads::extendedClick(payload);
  if (!click)
    return runBrowserCommand("browser_evt-mouseclick_", browser, payload, response);
  browser.client->sendMouseClickEvent(click->x, click->y, click->button, click->up,
                                      click->clickCount, click->modifiers);
}

void mouseMove(OpenBrowser& browser, const std::string& payload, std::string& response) {
  // Only a readable modifiers field brings the move here; "10,20,f" has none and goes to the core.
  const auto move = payloads::extendedMove(payload);
  if (!move)
    return runBrowserCommand("browser_evt-mousemove_", browser, payload, response);
  browser.client->sendMouseMoveEvent(move->x, move->y, move->leave, move->modifiers);
}

void mouseWheel(OpenBrowser& browser, const std::string& payload, std::string& response) {
  const auto wheel = payloads::extendedWheel(payload);
  if (!wheel)
    return runBrowserCommand("browser_evt-mousewheel_", browser, payload, response);
  browser.client->sendMouseWheelEvent(wheel->x, wheel->y, wheel->deltaX, wheel->deltaY,
                                      wheel->modifiers);
}

// Pairs a command's name, up to the underscore that precedes the browser's id, with its handler.
// The three mouse names also exist in the core, and their handlers fall back to it by the same
// name, so the string in the table and the one in the handler must stay equal.
constexpr BrowserCommand kExtensionCommands[] = {
    {"browser_evt-mouseclick_", mouseClick},
    {"browser_evt-mousemove_", mouseMove},
    {"browser_evt-mousewheel_", mouseWheel},
    {"browser_evt-key_", key},
    {"browser_evt-text_", text},
    {"browser_focus_", focus},
    {"browser_go-back_", goBack},
    {"browser_go-forward_", goForward},
    {"browser_stop-load_", stopLoad},
    {"browser_exec-js_", executeScript},
    {"browser_eval-js_", evaluate},
    {"browser_load-url-told_", loadTold},
    {"browser_invalidate_", invalidate},
    {"browser_set-frame-rate_", frameRate},
    {"browser_set-zoom_", zoom},
    {"browser_js-dialog-reply_", dialogReply},
    {"browser_subscribe_", subscribe},
    {"browser_expose_", expose},
    {"browser_call-reply_", callReply},
    {"browser_post-message_", postMessage},
    {"browser_serve-folder_", serveFolder},
    {"browser_request-reply_", requestReply},
    {"browser_request-body_", requestBody},
    {"browser_request-end_", requestEnd},
    {"browser_auth-reply_", authReply},
    {"browser_certificate-reply_", certificateReply},
    {"browser_permission-reply_", permissionReply},
    {"browser_edit_", edit},
    {"browser_find_", find},
    {"browser_stop-finding_", stopFinding},
    {"browser_print-pdf_", printPdf},
    {"browser_download-reply_", downloadReply},
    {"browser_download-control_", downloadControl},
    {"browser_file-dialog-reply_", fileDialogReply},
    {"browser_context-menu-reply_", contextMenuReply},
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the whole run
// and callers need not copy it.
std::span<const BrowserCommand> extensionCommands() {
  return kExtensionCommands;
}

// Builds the parts in the order they depend on each other: the groups, then the events that
// consult them, then the popup compositor around the view, then the client that paints through it.
// The channel is kept by reference inside the event writer, so it must outlive the browser
// returned here.
std::shared_ptr<OpenBrowser> openExtendedBrowser(IPCHandler& channel,
                                                 const std::string& id,
                                                 CefRefPtr<RenderHandler> view) {
  auto browser = std::make_shared<OpenBrowser>();
  Subscription& subscription = browser->subscription;
  subscription.groups = std::make_shared<EventGroups>();
  // Takes the same groups object that the subscription keeps, not a copy. With a copy, a later
  // "browser_subscribe_" would change nothing for the events.
  subscription.events = std::make_shared<SubscribedEvents>(
      std::make_shared<BrowserEventWriter>(channel, id), subscription.groups);
  // Stands between the client and the view. The client is given this handler and not the view
  // itself, so frames reach the view by way of the compositor.
  subscription.popups = new PopupCompositingRenderHandler(view);
  browser->client = new ExtendedBrowserClient(subscription.popups);
  return browser;
}

}  // namespace ondrel
