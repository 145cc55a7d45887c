package tiberwick.cef;

/** A mouse button, with the modifier flag that says it is held. */
public enum MouseButton {
    /** The left (primary) button. */
    LEFT(Modifiers.LEFT_BUTTON, 0, "l"),
    /** The middle button, often the wheel. */
    MIDDLE(Modifiers.MIDDLE_BUTTON, 1, "m"),
    /** The right (secondary) button. */
    RIGHT(Modifiers.RIGHT_BUTTON, 2, "r");

    private final int flag;
    private final int cefCode;
    private final String wireName;

    MouseButton(int flag, int cefCode, String wireName) {
        this.flag = flag;
        this.cefCode = cefCode;
        this.wireName = wireName;
    }

    /** CEF's {@code cef_mouse_button_type_t}, as the JNI library takes it. */
    int cefCode() {
        return cefCode;
    }

    /** As the host's mouse click command takes it. */
    String wireName() {
        return wireName;
    }

    /**
     * The {@link Modifiers} flag of this button held down.
     *
     * @return {@link Modifiers#LEFT_BUTTON}, {@link Modifiers#MIDDLE_BUTTON} or
     *         {@link Modifiers#RIGHT_BUTTON}
     */
    public int flag() {
        return flag;
    }
}
