package tiberwick.cef;

/** A key event: a key pressed, released, or the character it typed. */
public enum KeyEventType {
    /** A key pressed, or repeated while held. */
    DOWN,
    /** A key released. */
    UP,
    /** The character a keystroke typed. */
    CHAR
}
