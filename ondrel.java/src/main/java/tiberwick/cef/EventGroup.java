package tiberwick.cef;

import java.util.Arrays;
import java.util.stream.Collectors;

/**
 * The groups of page events a browser is subscribed to: a bit each in
 * process, a name each out of process. The native side defines the same
 * (its {@code EventGroups.h}); a test checks that both agree.
 */
enum EventGroup {
    LOAD(1 << 0, "load"),
    NAV(1 << 1, "nav"),
    CURSOR(1 << 2, "cursor"),
    CONSOLE(1 << 3, "console"),
    DIALOG(1 << 4, "dialog"),
    /** Not events: popups drawn into the view's frame. */
    POPUP(1 << 5, "popup"),
    /** New windows: the program decides where they go. */
    WINDOW(1 << 6, "window"),
    /** Requests: the program answers them. */
    REQUEST(1 << 7, "request"),
    /** The renderer process ending. */
    PROCESS(1 << 8, "process"),
    /** Credentials: the program answers servers and proxies. */
    AUTH(1 << 9, "auth"),
    /**
     * Bad certificates: decided in Java always, refused without the
     * program's handler, so that the library's refusal never rests on
     * CEF's default.
     */
    CERTIFICATE(1 << 10, "certificate"),
    /** Permissions the pages ask for: the program decides. */
    PERMISSION(1 << 11, "permission"),
    /** Downloads: the program says where they go. */
    DOWNLOAD(1 << 12, "download"),
    /**
     * File dialogs: the program answers them, or the library cancels them.
     * Always on: left to CEF, they would open its own chooser, a window of
     * no window's.
     */
    FILE_DIALOG(1 << 13, "file-dialog"),
    /** Context menus: the program shows them. */
    CONTEXT_MENU(1 << 14, "context-menu");

    private final int bit;
    private final String wireName;

    EventGroup(int bit, String wireName) {
        this.bit = bit;
        this.wireName = wireName;
    }

    int bit() {
        return bit;
    }

    String wireName() {
        return wireName;
    }

    /** Whether a browser hears it before the program asks for the group. */
    private boolean isDefault() {
        return this != WINDOW && this != REQUEST && this != AUTH
                && this != PERMISSION && this != DOWNLOAD && this != CONTEXT_MENU;
    }

    /** What a browser hears until the program decides new windows. */
    static int defaultBits() {
        return Arrays.stream(values()).filter(EventGroup::isDefault).mapToInt(EventGroup::bit)
                .reduce(0, (a, b) -> a | b);
    }

    /** The same, as "browser_subscribe_" takes them. */
    static String defaultNames() {
        return Arrays.stream(values()).filter(EventGroup::isDefault).map(EventGroup::wireName)
                .collect(Collectors.joining(","));
    }

    /** Every group's bit, OR-ed. */
    static int allBits() {
        return Arrays.stream(values()).mapToInt(EventGroup::bit).reduce(0, (a, b) -> a | b);
    }

    /** Every group's name, as "browser_subscribe_" takes them. */
    static String allNames() {
        return Arrays.stream(values()).map(EventGroup::wireName).collect(Collectors.joining(","));
    }
}
