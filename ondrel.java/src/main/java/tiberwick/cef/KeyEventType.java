package tiberwick.cef;

/** A key event: a key pressed, released, or the character it typed. */
public enum KeyEventType {
    DOWN, UP, CHAR
}
