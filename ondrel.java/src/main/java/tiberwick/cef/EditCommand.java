package tiberwick.cef;

/**
 * An editing command, carried out where the page's focus is as its
 * keyboard shortcut would: {@link Browser#edit}. Cut, copy and paste use
 * the desktop's clipboard. The native side names them the same (its
 * {@code EditCommands.h}); a test checks that both agree.
 */
public enum EditCommand {
    /** Undoes the last edit. */
    UNDO("undo"),
    /** Does the undone edit again. */
    REDO("redo"),
    /** Moves the selection to the clipboard. */
    CUT("cut"),
    /** Copies the selection to the clipboard. */
    COPY("copy"),
    /** Puts the clipboard's content where the caret is. */
    PASTE("paste"),
    /** Pastes text without its formatting. */
    PASTE_AND_MATCH_STYLE("paste-and-match-style"),
    /** Deletes the selection. */
    DELETE("delete"),
    /** Selects all of the field, or of the page. */
    SELECT_ALL("select-all");

    private final String wireName;

    EditCommand(String wireName) {
        this.wireName = wireName;
    }

    /** The name the natives know it by. */
    String wireName() {
        return wireName;
    }

    /** For the natives' test of the names: the position of this constant. */
    int code() {
        return ordinal();
    }
}
