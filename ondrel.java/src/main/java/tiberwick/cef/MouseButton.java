package tiberwick.cef;

/** A mouse button, with the modifier flag that says it is held. */
public enum MouseButton {
    LEFT(Modifiers.LEFT_BUTTON), MIDDLE(Modifiers.MIDDLE_BUTTON), RIGHT(Modifiers.RIGHT_BUTTON);

    private final int flag;

    MouseButton(int flag) {
        this.flag = flag;
    }

    /** The {@link Modifiers} flag of this button held down. */
    public int flag() {
        return flag;
    }
}
