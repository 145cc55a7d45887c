package tiberwick.cef;

/**
 * The payloads of the host's line protocol as this side writes and reads
 * them, mirroring the host's own reading and writing (its PayloadFields,
 * ExtensionPayloads, GeometryAnswers and BrowserEventWriter): commands out,
 * geometry answers out, event lines in.
 */
final class HostCodec {
    /** What the host's event lines tell, as the JNI library tells it in process. */
    interface EventSink {
        void onLoadingState(boolean loading, boolean canGoBack, boolean canGoForward);

        void onLoadAsked(String loadId);

        void onLoadStart(int transitionType);

        void onLoadEnd(int httpStatusCode);

        void onLoadError(int errorCode, String errorText, String failedUrl);

        void onAddress(String url);

        void onTitle(String title);

        void onCursor(int cursorType);

        void onConsole(int level, String source, int line, String message);

        void onJsDialog(int dialogId, String type, String defaultPromptText, String message);

        void onJsDialogClosed(int dialogId);

        void onEvalResult(String evalId, boolean ok, String value);

        void onPageCall(long callId, String name, String origin, String arguments);

        void onNewWindow(String url, String disposition, boolean userGesture);

        void onRequest(long requestId, String method, String url, String headers);

        void onRequestBodyWanted(long requestId);

        void onRenderProcessTerminated(int status, int errorCode, String errorText);

        void onAuthRequest(long authId, boolean isProxy, String host, int port, String scheme,
                String realm, int attempt, String originUrl);

        void onAuthDismissed(long authId);

        void onCertificateError(long certificateId, int error, String url, String subject,
                String issuer);

        void onCertificateDismissed(long certificateId);

        void onPermissionRequest(long permissionId, String origin, String permissions);

        void onPermissionDismissed(long permissionId);

        void onDownloadStart(long downloadId, String url, String suggestedName, String mimeType,
                long totalBytes);

        void onDownloadUpdated(long downloadId, String state, long receivedBytes, long totalBytes,
                long bytesPerSecond, int percent, int interruptReason, String fullPath);

        void onFileDialog(long dialogId, String mode, String title, String defaultPath,
                String acceptedLines);

        void onContextMenu(long menuId, int x, int y, int typeFlags, int mediaType,
                int mediaFlags, int editFlags, String linkUrl, String sourceUrl, String pageUrl,
                String frameUrl, String titleText, String selectionText, String itemLines);

        void onFindResult(int identifier, int count, int activeOrdinal, int x, int y, int width,
                int height, boolean finalUpdate, int find);

        void onPdfResult(String pdfId, boolean ok, String path);
    }

    private HostCodec() {
    }

    static String flag(boolean value) {
        return value ? "t" : "f";
    }

    /** A host's answer that is a number; an empty one is 0. */
    static int number(String answer) {
        return answer.isEmpty() ? 0 : Integer.parseInt(answer.strip());
    }

    private static boolean isTrue(String field) {
        return field.equals("t");
    }

    static String mouseMove(int x, int y, boolean leave, int modifiers) {
        return x + "," + y + "," + flag(leave) + "," + modifiers;
    }

    static String mouseClick(MouseButton button, int x, int y, boolean up, int clickCount,
            int modifiers) {
        return x + "," + y + "," + flag(up) + "," + clickCount + "," + button.wireName() + ","
                + modifiers;
    }

    static String wheel(int x, int y, int deltaX, int deltaY, int modifiers) {
        return x + "," + y + "," + deltaX + "," + deltaY + "," + modifiers;
    }

    static String key(KeyEventType type, int windowsKeyCode, char character, int modifiers) {
        return type.wireName() + "," + modifiers + "," + windowsKeyCode + "," + (int) character;
    }

    static String toldLoad(String loadId, String url) {
        return loadId + "|" + FreeText.escape(url);
    }

    static String evaluation(String evalId, String expression) {
        return evalId + "|" + FreeText.escape(expression);
    }

    static String authReply(long authId, boolean ok, String username, String password) {
        return ok ? authId + ",t|" + FreeText.escapeField(username) + "|" + FreeText.escape(password)
                : authId + ",f";
    }

    static String find(String text, boolean forward, boolean matchCase, boolean findNext) {
        return flag(forward) + "," + flag(matchCase) + "," + flag(findNext) + "|"
                + FreeText.escape(text);
    }

    static String printToPdf(String pdfId, String path, String settingsJson) {
        return pdfId + "|" + FreeText.escapeField(path) + "|" + FreeText.escape(settingsJson);
    }

    /** 0 save, 1 ask, 2 cancel. */
    static String downloadReply(long downloadId, int answer, String path) {
        return switch (answer) {
            case 0 -> downloadId + ",save|" + FreeText.escape(path);
            case 1 -> downloadId + ",ask|" + FreeText.escape(path);
            default -> downloadId + ",cancel";
        };
    }

    /** 0 cancel, 1 pause, 2 resume. */
    static String downloadControl(long downloadId, int action) {
        return downloadId + "," + (action == 0 ? "cancel" : action == 1 ? "pause" : "resume");
    }

    static String fileDialogReply(long dialogId, String[] paths) {
        StringBuilder lines = new StringBuilder();
        for (String path : paths) {
            lines.append(path).append('\n');
        }
        return dialogId + "|" + FreeText.escape(lines.toString());
    }

    static String contextMenuReply(long menuId, int commandId) {
        return menuId + "," + (commandId < 0 ? "cancel" : Integer.toString(commandId));
    }

    static String dialogReply(int dialogId, boolean accept, String text) {
        return dialogId + "," + flag(accept) + "," + FreeText.escape(text);
    }

    /** A rectangle answer: "x,y,width,height", or "null". */
    static String rectangle(Rectangle rect) {
        return rect == null ? "null" : rect.x + "," + rect.y + "," + rect.width + "," + rect.height;
    }

    /** A screen answer: scale, depths, monochrome, then both rectangles; or "null". */
    static String screenInfo(ScreenInfo info) {
        return info == null ? "null"
                : info.deviceScaleFactor + "," + info.colorDepth + ","
                        + info.colorDepthPerComponent + "," + flag(info.isMonochrome) + ","
                        + rectangle(info.rect) + "," + rectangle(info.availableRect);
    }

    /** A point answer: "x,y", or "null". */
    static String point(Point point) {
        return point == null ? "null" : point.x + "," + point.y;
    }

    /** The comma-separated numbers of a field. */
    private static int[] numbers(String field) {
        String[] f = field.split(",");
        int[] numbers = new int[f.length];
        for (int i = 0; i < f.length; i++) {
            numbers[i] = Integer.parseInt(f[i]);
        }
        return numbers;
    }

    /** The two numbers of a request's "x,y" or "width,height". */
    static int[] pair(String payload) {
        String[] f = payload.split(",");
        return new int[] {Integer.parseInt(f[0]), Integer.parseInt(f[1])};
    }

    /**
     * Tells {@code sink} the event line {@code prefix}; false when the
     * prefix names no event.
     *
     * @throws IllegalArgumentException when the payload cannot be read
     */
    static boolean decodeEvent(String prefix, String payload, EventSink sink) {
        try {
            switch (prefix) {
                case "browser_onLoadingState_" -> {
                    String[] f = payload.split(",");
                    sink.onLoadingState(isTrue(f[0]), isTrue(f[1]), isTrue(f[2]));
                }
                case "browser_onLoadAsked_" -> sink.onLoadAsked(payload);
                case "browser_onLoadStart_" -> sink.onLoadStart(Integer.parseInt(payload));
                case "browser_onLoadEnd_" -> sink.onLoadEnd(Integer.parseInt(payload));
                case "browser_onLoadError_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onLoadError(Integer.parseInt(f[0]), FreeText.unescape(f[1]),
                            FreeText.unescape(f[2]));
                }
                case "browser_onAddress_" -> sink.onAddress(FreeText.unescape(payload));
                case "browser_onTitle_" -> sink.onTitle(FreeText.unescape(payload));
                case "browser_onCursor_" -> sink.onCursor(Integer.parseInt(payload));
                case "browser_onConsole_" -> {
                    String[] f = payload.split("\\|", 4);
                    sink.onConsole(Integer.parseInt(f[0]), FreeText.unescape(f[1]),
                            Integer.parseInt(f[2]), FreeText.unescape(f[3]));
                }
                case "browser_onJsDialog_" -> {
                    String[] f = payload.split("\\|", 4);
                    sink.onJsDialog(Integer.parseInt(f[0]), f[1], FreeText.unescape(f[2]),
                            FreeText.unescape(f[3]));
                }
                case "browser_onJsDialogClosed_" -> sink.onJsDialogClosed(Integer.parseInt(payload));
                case "browser_onEvalResult_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onEvalResult(f[0], isTrue(f[1]), FreeText.unescape(f[2]));
                }
                case "browser_onPageCall_" -> {
                    String[] f = payload.split("\\|", 4);
                    sink.onPageCall(Long.parseLong(f[0]), f[1], f[2], FreeText.unescape(f[3]));
                }
                case "browser_onRequest_" -> {
                    String[] f = payload.split("\\|", 4);
                    sink.onRequest(Long.parseLong(f[0]), FreeText.unescape(f[1]),
                            FreeText.unescape(f[2]), FreeText.unescape(f[3]));
                }
                case "browser_onRequestBodyWanted_" -> sink.onRequestBodyWanted(Long.parseLong(payload));
                case "browser_onNewWindow_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onNewWindow(FreeText.unescape(f[2]), f[0], isTrue(f[1]));
                }
                case "browser_onPermissionRequest_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onPermissionRequest(Long.parseLong(f[0]), FreeText.unescape(f[2]), f[1]);
                }
                case "browser_onPermissionDismissed_" ->
                        sink.onPermissionDismissed(Long.parseLong(payload));
                case "browser_onCertificateError_" -> {
                    String[] f = payload.split("\\|", 5);
                    sink.onCertificateError(Long.parseLong(f[0]), Integer.parseInt(f[1]),
                            FreeText.unescape(f[4]), FreeText.unescape(f[2]),
                            FreeText.unescape(f[3]));
                }
                case "browser_onCertificateDismissed_" ->
                        sink.onCertificateDismissed(Long.parseLong(payload));
                case "browser_onAuthDismissed_" -> sink.onAuthDismissed(Long.parseLong(payload));
                case "browser_onAuthRequest_" -> {
                    String[] f = payload.split("\\|", 8);
                    sink.onAuthRequest(Long.parseLong(f[0]), isTrue(f[1]),
                            FreeText.unescape(f[2]), Integer.parseInt(f[3]),
                            FreeText.unescape(f[4]), FreeText.unescape(f[5]),
                            Integer.parseInt(f[6]), FreeText.unescape(f[7]));
                }
                case "browser_onRenderProcessTerminated_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onRenderProcessTerminated(TerminationStatus.named(f[0]).ordinal(),
                            Integer.parseInt(f[1]), FreeText.unescape(f[2]));
                }
                case "browser_onDownloadStart_" -> {
                    String[] f = payload.split("\\|", 5);
                    sink.onDownloadStart(Long.parseLong(f[0]), FreeText.unescape(f[4]),
                            FreeText.unescape(f[3]), FreeText.unescape(f[2]),
                            Long.parseLong(f[1]));
                }
                case "browser_onDownloadUpdated_" -> {
                    String[] f = payload.split("\\|", 8);
                    sink.onDownloadUpdated(Long.parseLong(f[0]), f[1], Long.parseLong(f[2]),
                            Long.parseLong(f[3]), Long.parseLong(f[4]), Integer.parseInt(f[5]),
                            Integer.parseInt(f[6]), FreeText.unescape(f[7]));
                }
                case "browser_onFileDialog_" -> {
                    String[] f = payload.split("\\|", 5);
                    sink.onFileDialog(Long.parseLong(f[0]), f[1], FreeText.unescape(f[2]),
                            FreeText.unescape(f[3]), FreeText.unescape(f[4]));
                }
                case "browser_onContextMenu_" -> {
                    String[] f = payload.split("\\|", 10);
                    int[] at = numbers(f[1]);
                    int[] flags = numbers(f[2]);
                    sink.onContextMenu(Long.parseLong(f[0]), at[0], at[1], flags[0], flags[1],
                            flags[2], flags[3], FreeText.unescape(f[3]), FreeText.unescape(f[4]),
                            FreeText.unescape(f[5]), FreeText.unescape(f[6]),
                            FreeText.unescape(f[7]), FreeText.unescape(f[8]),
                            FreeText.unescape(f[9]));
                }
                case "browser_onFindResult_" -> {
                    String[] f = payload.split("\\|", 6);
                    int[] box = numbers(f[3]);
                    sink.onFindResult(Integer.parseInt(f[0]), Integer.parseInt(f[1]),
                            Integer.parseInt(f[2]), box[0], box[1], box[2], box[3], isTrue(f[4]),
                            Integer.parseInt(f[5]));
                }
                case "browser_onPdfResult_" -> {
                    String[] f = payload.split("\\|", 3);
                    sink.onPdfResult(f[0], isTrue(f[1]), FreeText.unescape(f[2]));
                }
                default -> {
                    return false;
                }
            }
            return true;
        } catch (ArrayIndexOutOfBoundsException e) {
            throw new IllegalArgumentException("too few fields in " + prefix + ": " + payload, e);
        }
    }
}
