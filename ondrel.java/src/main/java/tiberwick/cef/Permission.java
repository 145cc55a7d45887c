package tiberwick.cef;

/** What a page may ask to use ({@link PermissionRequest}). */
public enum Permission {
    /** A camera ({@code getUserMedia} with video). */
    CAMERA("camera"),
    /** A microphone ({@code getUserMedia} with audio). */
    MICROPHONE("microphone"),
    /** The screen's picture or sound ({@code getDisplayMedia}). */
    SCREEN("screen"),
    /** The device's location ({@code navigator.geolocation}). */
    GEOLOCATION("geolocation"),
    /** Desktop notifications ({@code Notification.requestPermission}). */
    NOTIFICATIONS("notifications"),
    /** Reading the clipboard ({@code navigator.clipboard.readText}). */
    CLIPBOARD_READ("clipboard-read"),
    /** Another of Chromium's permissions. */
    OTHER("other");

    private final String wireName;

    Permission(String wireName) {
        this.wireName = wireName;
    }

    /** As the natives name it; OTHER for a name this library does not know. */
    static Permission named(String name) {
        for (Permission permission : values()) {
            if (permission.wireName.equals(name)) {
                return permission;
            }
        }
        return OTHER;
    }
}
