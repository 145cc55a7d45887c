package tiberwick.cef;

/** A mouse button, with the modifier flag that says it is held. */
public enum MouseButton {
    /** The left (primary) button. */
    LEFT(Modifiers.LEFT_BUTTON),
    /** The middle button, often the wheel. */
    MIDDLE(Modifiers.MIDDLE_BUTTON),
    /** The right (secondary) button. */
    RIGHT(Modifiers.RIGHT_BUTTON);

    private final int flag;

    MouseButton(int flag) {
        this.flag = flag;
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
