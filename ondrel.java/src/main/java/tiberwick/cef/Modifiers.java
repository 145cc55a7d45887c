package tiberwick.cef;

/**
 * Modifier flags of input events, CEF's event flags: keys and mouse buttons
 * held, OR-ed together ({@code Modifiers.SHIFT | Modifiers.LEFT_BUTTON}): flags, not
 * numbers to add, so that a flag given twice is still one.
 */
public final class Modifiers {
    /** Nothing held. */
    public static final int NONE = 0;
    /** Caps Lock is on. */
    public static final int CAPS_LOCK = 1;
    /** A Shift key. */
    public static final int SHIFT = 1 << 1;
    /** A Control key. */
    public static final int CONTROL = 1 << 2;
    /** An Alt key. */
    public static final int ALT = 1 << 3;
    /** The left mouse button. */
    public static final int LEFT_BUTTON = 1 << 4;
    /** The middle mouse button. */
    public static final int MIDDLE_BUTTON = 1 << 5;
    /** The right mouse button. */
    public static final int RIGHT_BUTTON = 1 << 6;
    /** The command (meta, super) key. */
    public static final int COMMAND = 1 << 7;
    /** Num Lock is on. */
    public static final int NUM_LOCK = 1 << 8;
    /** A key of the number pad. */
    public static final int KEY_PAD = 1 << 9;
    /** The AltGr key. */
    public static final int ALT_GRAPH = 1 << 12;
    /** A key event repeated while the key is held. */
    public static final int REPEAT = 1 << 13;

    private Modifiers() {
    }
}
