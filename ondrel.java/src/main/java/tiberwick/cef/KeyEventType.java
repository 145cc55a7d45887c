package tiberwick.cef;

/** A key event: a key pressed, released, or the character it typed. */
public enum KeyEventType {
    /** A key pressed, or repeated while held. */
    DOWN(0, "down"),
    /** A key released. */
    UP(2, "up"),
    /** The character a keystroke typed. */
    CHAR(3, "char");

    private final int cefCode;
    private final String wireName;

    KeyEventType(int cefCode, String wireName) {
        this.cefCode = cefCode;
        this.wireName = wireName;
    }

    /** CEF's {@code cef_key_event_type_t}, as the JNI library takes it. */
    int cefCode() {
        return cefCode;
    }

    /** As the host's key command takes it. */
    String wireName() {
        return wireName;
    }
}
