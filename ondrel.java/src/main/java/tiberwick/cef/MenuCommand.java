package tiberwick.cef;

import java.util.Optional;

/**
 * A command of CEF's own that a context menu may carry out
 * ({@link ContextMenu#run(MenuCommand)}), with CEF's {@code cef_menu_id_t}.
 */
public enum MenuCommand {
    /** The page before in the history. */
    BACK(100),
    /** The page after in the history. */
    FORWARD(101),
    /** Loads the page again. */
    RELOAD(102),
    /** Loads the page again, none of it from the cache. */
    RELOAD_NO_CACHE(103),
    /** Stops loading. */
    STOP_LOAD(104),
    /** {@link EditCommand#UNDO}. */
    UNDO(110),
    /** {@link EditCommand#REDO}. */
    REDO(111),
    /** {@link EditCommand#CUT}. */
    CUT(112),
    /** {@link EditCommand#COPY}. */
    COPY(113),
    /** {@link EditCommand#PASTE}. */
    PASTE(114),
    /** {@link EditCommand#PASTE_AND_MATCH_STYLE}. */
    PASTE_AND_MATCH_STYLE(115),
    /** {@link EditCommand#DELETE}. */
    DELETE(116),
    /** {@link EditCommand#SELECT_ALL}. */
    SELECT_ALL(117),
    /** CEF carries out nothing for it: finding is {@link Browser#find}. */
    FIND(130),
    /** CEF's print dialog. */
    PRINT(131),
    /** CEF's window of the page's source. */
    VIEW_SOURCE(132);

    private final int id;

    MenuCommand(int id) {
        this.id = id;
    }

    /** @return CEF's number for it */
    public int id() {
        return id;
    }

    /**
     * @param id CEF's number
     * @return the command of that number, if it is one of these
     */
    public static Optional<MenuCommand> of(int id) {
        for (MenuCommand command : values()) {
            if (command.id == id) {
                return Optional.of(command);
            }
        }
        return Optional.empty();
    }
}
