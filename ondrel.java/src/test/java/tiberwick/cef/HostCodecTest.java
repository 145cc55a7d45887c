package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The line protocol's payloads as the library writes and reads them, in the host's forms. */
class HostCodecTest {
    /** Every event, written down as text. */
    static final class Recorded implements HostCodec.EventSink {
        final List<String> told = new ArrayList<>();

        @Override
        public void onLoadingState(boolean loading, boolean canGoBack, boolean canGoForward) {
            told.add("loading " + loading + " " + canGoBack + " " + canGoForward);
        }

        @Override
        public void onLoadAsked(String loadId) {
            told.add("asked " + loadId);
        }

        @Override
        public void onLoadStart(int transitionType) {
            told.add("start " + transitionType);
        }

        @Override
        public void onLoadEnd(int httpStatusCode) {
            told.add("end " + httpStatusCode);
        }

        @Override
        public void onLoadError(int errorCode, String errorText, String failedUrl) {
            told.add("error " + errorCode + " [" + errorText + "] [" + failedUrl + "]");
        }

        @Override
        public void onAddress(String url) {
            told.add("address [" + url + "]");
        }

        @Override
        public void onTitle(String title) {
            told.add("title [" + title + "]");
        }

        @Override
        public void onCursor(int cursorType) {
            told.add("cursor " + cursorType);
        }

        @Override
        public void onConsole(int level, String source, int line, String message) {
            told.add("console " + level + " [" + source + "] " + line + " [" + message + "]");
        }

        @Override
        public void onJsDialog(int dialogId, String type, String defaultPromptText,
                String message) {
            told.add("dialog " + dialogId + " " + type + " [" + defaultPromptText + "] ["
                    + message + "]");
        }

        @Override
        public void onJsDialogClosed(int dialogId) {
            told.add("closed " + dialogId);
        }

        @Override
        public void onEvalResult(String evalId, boolean ok, String value) {
            told.add("result " + evalId + " " + ok + " [" + value + "]");
        }

        @Override
        public void onPageCall(long callId, String name, String origin, String arguments) {
            told.add("call " + callId + " " + name + " " + origin + " [" + arguments + "]");
        }

        @Override
        public void onRequest(long requestId, String method, String url, String headers) {
            told.add("request " + requestId + " " + method + " " + url + " [" + headers + "]");
        }

        @Override
        public void onRequestBodyWanted(long requestId) {
            told.add("wanted " + requestId);
        }

        @Override
        public void onNewWindow(String url, String disposition, boolean userGesture) {
            told.add("window " + disposition + " " + userGesture + " " + url);
        }

        @Override
        public void onPermissionRequest(long permissionId, String origin, String permissions) {
            told.add("permission " + permissionId + " " + origin + " " + permissions);
        }

        @Override
        public void onPermissionDismissed(long permissionId) {
            told.add("permission dismissed " + permissionId);
        }

        @Override
        public void onCertificateError(long certificateId, int error, String url, String subject,
                String issuer) {
            told.add("certificate " + certificateId + " " + error + " " + url + " [" + subject
                    + "] [" + issuer + "]");
        }

        @Override
        public void onCertificateDismissed(long certificateId) {
            told.add("certificate dismissed " + certificateId);
        }

        @Override
        public void onAuthDismissed(long authId) {
            told.add("auth dismissed " + authId);
        }

        @Override
        public void onAuthRequest(long authId, boolean isProxy, String host, int port,
                String scheme, String realm, int attempt, String originUrl) {
            told.add("auth " + authId + " " + isProxy + " " + host + ":" + port + " " + scheme
                    + " [" + realm + "] #" + attempt + " " + originUrl);
        }

        @Override
        public void onRenderProcessTerminated(int status, int errorCode, String errorText) {
            told.add("terminated " + status + " " + errorCode + " " + errorText);
        }

        @Override
        public void onDownloadStart(long downloadId, String url, String suggestedName,
                String mimeType, long totalBytes) {
            told.add("download " + downloadId + " " + totalBytes + " [" + mimeType + "] ["
                    + suggestedName + "] " + url);
        }

        @Override
        public void onDownloadUpdated(long downloadId, String state, long receivedBytes,
                long totalBytes, long bytesPerSecond, int percent, int interruptReason,
                String fullPath) {
            told.add("updated " + downloadId + " " + state + " " + receivedBytes + "/"
                    + totalBytes + " " + bytesPerSecond + " " + percent + "% " + interruptReason
                    + " [" + fullPath + "]");
        }

        @Override
        public void onFileDialog(long dialogId, String mode, String title, String defaultPath,
                String acceptedLines) {
            told.add("file dialog " + dialogId + " " + mode + " [" + title + "] [" + defaultPath
                    + "] [" + acceptedLines + "]");
        }

        @Override
        public void onContextMenu(long menuId, int x, int y, int typeFlags, int mediaType,
                int mediaFlags, int editFlags, String linkUrl, String sourceUrl, String pageUrl,
                String frameUrl, String titleText, String selectionText, String itemLines) {
            told.add("menu " + menuId + " " + x + "," + y + " " + typeFlags + " " + mediaType
                    + " " + mediaFlags + " " + editFlags + " [" + linkUrl + "] [" + sourceUrl
                    + "] [" + pageUrl + "] [" + frameUrl + "] [" + titleText + "] ["
                    + selectionText + "] [" + itemLines + "]");
        }

        @Override
        public void onFindResult(int identifier, int count, int activeOrdinal, int x, int y,
                int width, int height, boolean finalUpdate, int find) {
            told.add("found " + identifier + " " + activeOrdinal + "/" + count + " " + x + ","
                    + y + "," + width + "," + height + " " + finalUpdate + " of " + find);
        }

        @Override
        public void onPdfResult(String pdfId, boolean ok, String path) {
            told.add("pdf " + pdfId + " " + ok + " [" + path + "]");
        }
    }

    @Test
    void commandsAreWrittenAsTheHostReadsThem() {
        assertEquals("1,-2,t,18", HostCodec.mouseMove(1, -2, true, 18));
        assertEquals("5,6,f,2,r,66",
                HostCodec.mouseClick(MouseButton.RIGHT, 5, 6, false, 2, 66));
        assertEquals("1,2,0,-120,4", HostCodec.wheel(1, 2, 0, -120, 4));
        assertEquals("char,2,65,233", HostCodec.key(KeyEventType.CHAR, 65, '\u00e9', 2));
        assertEquals("down,0,13,0", HostCodec.key(KeyEventType.DOWN, 13, '\0', 0));
        assertEquals("v7|a\\\\b|c\\nd", HostCodec.evaluation("v7", "a\\b|c\nd"));
        assertEquals("l2|data:text/html,a\\\\b|c", HostCodec.toldLoad("l2", "data:text/html,a\\b|c"));
        assertEquals("3,t,x,y|z\\r", HostCodec.dialogReply(3, true, "x,y|z\r"));
        assertEquals("f,t,t|a|b\\n", HostCodec.find("a|b\n", false, true, true));
        assertEquals("p1|/tmp/a\\pb.pdf|{\"x\":\"|\"}",
                HostCodec.printToPdf("p1", "/tmp/a|b.pdf", "{\"x\":\"|\"}"));
        assertEquals("4,save|/tmp/a|b", HostCodec.downloadReply(4, 0, "/tmp/a|b"));
        assertEquals("4,ask|", HostCodec.downloadReply(4, 1, ""));
        assertEquals("4,cancel", HostCodec.downloadReply(4, 2, ""));
        assertEquals("4,pause", HostCodec.downloadControl(4, 1));
        assertEquals("2|/a\\n/b|c\\n", HostCodec.fileDialogReply(2, new String[] {"/a", "/b|c"}));
        assertEquals("2|", HostCodec.fileDialogReply(2, new String[0]));
        assertEquals("9,113", HostCodec.contextMenuReply(9, 113));
        assertEquals("9,cancel", HostCodec.contextMenuReply(9, -1));
    }

    @Test
    void geometryAnswersAreWrittenAsTheHostReadsThem() {
        assertEquals("1,2,3,4", HostCodec.rectangle(new Rectangle(1, 2, 3, 4)));
        assertEquals("null", HostCodec.rectangle(null));
        assertEquals("7,-8", HostCodec.point(new Point(7, -8)));
        assertEquals("null", HostCodec.point(null));
        assertEquals("null", HostCodec.screenInfo(null));
        assertEquals("2.0,24,8,f,0,0,1920,1080,0,0,1920,1040",
                HostCodec.screenInfo(new ScreenInfo(2f, 24, 8, false,
                        new Rectangle(0, 0, 1920, 1080), new Rectangle(0, 0, 1920, 1040))));
        assertEquals(List.of(12, 34), List.of(HostCodec.pair("12,34")[0],
                HostCodec.pair("12,34")[1]));
    }

    @Test
    void eventLinesAreReadWithTheirFreeTexts() {
        record Line(String prefix, String payload, String told) {
        }
        for (Line line : List.of(
                new Line("browser_onLoadingState_", "t,f,t", "loading true false true"),
                new Line("browser_onLoadAsked_", "l3", "asked l3"),
                new Line("browser_onLoadStart_", "1", "start 1"),
                new Line("browser_onLoadEnd_", "404", "end 404"),
                new Line("browser_onLoadError_", "-105|ERR\\pX|http://a/?b|c",
                        "error -105 [ERR|X] [http://a/?b|c]"),
                new Line("browser_onAddress_", "http://a/#x\\\\y", "address [http://a/#x\\y]"),
                new Line("browser_onTitle_", "one\\ntwo | three", "title [one\ntwo | three]"),
                new Line("browser_onCursor_", "2", "cursor 2"),
                new Line("browser_onConsole_", "2|file\\p1.js|7|a|b",
                        "console 2 [file|1.js] 7 [a|b]"),
                new Line("browser_onJsDialog_", "4|prompt|d\\pe|f|g",
                        "dialog 4 prompt [d|e] [f|g]"),
                new Line("browser_onJsDialogClosed_", "4", "closed 4"),
                new Line("browser_onEvalResult_", "v1|t|{\"a\":\"|\"}",
                        "result v1 true [{\"a\":\"|\"}]"),
                new Line("browser_onPageCall_", "7|add|https://app.local|[\"a|b\\nc\"]",
                        "call 7 add https://app.local [[\"a|b\nc\"]]"),
                new Line("browser_onNewWindow_", "popup|t|https://x.test/a?b=c|d",
                        "window popup true https://x.test/a?b=c|d"),
                new Line("browser_onRequest_", "3|GET|https://x.test/a\\pb|Accept: */*\\nX: a|b\\n",
                        "request 3 GET https://x.test/a|b [Accept: */*\nX: a|b\n]"),
                new Line("browser_onRequestBodyWanted_", "12", "wanted 12"),
                new Line("browser_onRenderProcessTerminated_", "killed|9|killed\\n|x",
                        "terminated 1 9 killed\n|x"),
                new Line("browser_onAuthRequest_", "7|t|proxy.test|3128|basic|a\\pb|2|c|http://proxy.test:3128/",
                        "auth 7 true proxy.test:3128 basic [a|b] #2 c|http://proxy.test:3128/"),
                new Line("browser_onPermissionRequest_", "4|camera,microphone|https://a.test",
                        "permission 4 https://a.test camera,microphone"),
                new Line("browser_onPermissionDismissed_", "4", "permission dismissed 4"),
                new Line("browser_onAuthDismissed_", "7", "auth dismissed 7"),
                new Line("browser_onCertificateDismissed_", "3", "certificate dismissed 3"),
                new Line("browser_onCertificateError_", "3|-202|self\\pname|Issuer|https://a.test/|x",
                        "certificate 3 -202 https://a.test/|x [self|name] [Issuer]"),
                new Line("browser_onRenderProcessTerminated_", "whatever|-1|",
                        "terminated 0 -1 "),
                new Line("browser_onDownloadStart_", "5|0|text/plain|a\\pb.txt|https://x.test/?a|b",
                        "download 5 0 [text/plain] [a|b.txt] https://x.test/?a|b"),
                new Line("browser_onDownloadUpdated_", "5|paused|10|20|3|50|0|/tmp/a|b",
                        "updated 5 paused 10/20 3 50% 0 [/tmp/a|b]"),
                new Line("browser_onFileDialog_", "2|save|T\\pt|/tmp/a.txt|.txt\t.txt\t\\n",
                        "file dialog 2 save [T|t] [/tmp/a.txt] [.txt\t.txt\t\n]"),
                new Line("browser_onContextMenu_",
                        "3|10,20|5,1,16,64|https://a.test/\\pl|https://a.test/i.png|"
                                + "https://a.test/||t|s\\pel|113,command,t,f,&Copy\\n",
                        "menu 3 10,20 5 1 16 64 [https://a.test/|l] [https://a.test/i.png] "
                                + "[https://a.test/] [] [t] [s|el] [113,command,t,f,&Copy\n]"),
                new Line("browser_onFindResult_", "7|3|2|10,20,30,40|t|4",
                        "found 7 2/3 10,20,30,40 true of 4"),
                new Line("browser_onPdfResult_", "p1|f|/tmp/a|b.pdf", "pdf p1 false [/tmp/a|b.pdf]"))) {
            Recorded sink = new Recorded();
            assertTrue(HostCodec.decodeEvent(line.prefix(), line.payload(), sink), line.prefix());
            assertEquals(List.of(line.told()), sink.told, line.prefix());
        }
    }

    @Test
    void whatCannotBeReadIsRefusedAndTellsNothing() {
        Recorded sink = new Recorded();
        assertFalse(HostCodec.decodeEvent("browser_onSomethingNew_", "x", sink));
        for (String[] bad : List.of(new String[] {"browser_onLoadError_", "-105"},
                new String[] {"browser_onConsole_", "2|x"},
                new String[] {"browser_onLoadEnd_", "ok"},
                new String[] {"browser_onTitle_", "bad \\q escape"})) {
            assertThrows(IllegalArgumentException.class,
                    () -> HostCodec.decodeEvent(bad[0], bad[1], sink), bad[0]);
        }
        assertEquals(List.of(), sink.told);
    }
}
