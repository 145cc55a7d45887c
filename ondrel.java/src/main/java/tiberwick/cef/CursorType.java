package tiberwick.cef;

/** The cursors a page may ask for, as CEF numbers them. */
public enum CursorType {
    /** The usual arrow. */
    POINTER,
    /** A crosshair, for precise selection. */
    CROSS,
    /** A pointing hand, over a link. */
    HAND,
    /** The text I-beam, over text that can be selected or edited. */
    IBEAM,
    /** Busy: the page cannot be used until the work is done. */
    WAIT,
    /** An arrow with a question mark: help is available. */
    HELP,
    /** Resizes an edge towards the east (right). */
    EAST_RESIZE,
    /** Resizes an edge towards the north (up). */
    NORTH_RESIZE,
    /** Resizes a corner towards the north-east. */
    NORTH_EAST_RESIZE,
    /** Resizes a corner towards the north-west. */
    NORTH_WEST_RESIZE,
    /** Resizes an edge towards the south (down). */
    SOUTH_RESIZE,
    /** Resizes a corner towards the south-east. */
    SOUTH_EAST_RESIZE,
    /** Resizes a corner towards the south-west. */
    SOUTH_WEST_RESIZE,
    /** Resizes an edge towards the west (left). */
    WEST_RESIZE,
    /** A two-headed vertical arrow: resizes up or down. */
    NORTH_SOUTH_RESIZE,
    /** A two-headed horizontal arrow: resizes left or right. */
    EAST_WEST_RESIZE,
    /** A two-headed diagonal arrow, north-east to south-west. */
    NORTH_EAST_SOUTH_WEST_RESIZE,
    /** A two-headed diagonal arrow, north-west to south-east. */
    NORTH_WEST_SOUTH_EAST_RESIZE,
    /** Arrows left and right of a bar: a column's width can be changed. */
    COLUMN_RESIZE,
    /** Arrows above and below a bar: a row's height can be changed. */
    ROW_RESIZE,
    /** The origin of middle-button scrolling, in every direction. */
    MIDDLE_PANNING,
    /** Middle-button scrolling towards the east (right). */
    EAST_PANNING,
    /** Middle-button scrolling towards the north (up). */
    NORTH_PANNING,
    /** Middle-button scrolling towards the north-east. */
    NORTH_EAST_PANNING,
    /** Middle-button scrolling towards the north-west. */
    NORTH_WEST_PANNING,
    /** Middle-button scrolling towards the south (down). */
    SOUTH_PANNING,
    /** Middle-button scrolling towards the south-east. */
    SOUTH_EAST_PANNING,
    /** Middle-button scrolling towards the south-west. */
    SOUTH_WEST_PANNING,
    /** Middle-button scrolling towards the west (left). */
    WEST_PANNING,
    /** A four-headed arrow: something can be moved. */
    MOVE,
    /** A sideways I-beam, over vertical text. */
    VERTICAL_TEXT,
    /** A thick plus, for selecting table cells. */
    CELL,
    /** An arrow with a small menu: a context menu is available. */
    CONTEXT_MENU,
    /** An arrow with a small curved arrow: a link or shortcut will be made. */
    ALIAS,
    /** An arrow with a busy sign: the page is working but can still be used. */
    PROGRESS,
    /** What is dragged cannot be dropped here. */
    NO_DROP,
    /** An arrow with a plus: what is dragged will be copied. */
    COPY,
    /** No cursor is shown. */
    NONE,
    /** A circle with a slash: the action is not allowed. */
    NOT_ALLOWED,
    /** A magnifier with a plus: zooms in. */
    ZOOM_IN,
    /** A magnifier with a minus: zooms out. */
    ZOOM_OUT,
    /** An open hand: something can be grabbed. */
    GRAB,
    /** A closed hand: something is being dragged. */
    GRABBING,
    /** The origin of middle-button scrolling, up and down only. */
    MIDDLE_PANNING_VERTICAL,
    /** The origin of middle-button scrolling, left and right only. */
    MIDDLE_PANNING_HORIZONTAL,
    /** An image of the page's own; the image is not passed on, so the views show the arrow. */
    CUSTOM,
    /** Dragging: a drop here does nothing. */
    DND_NONE,
    /** Dragging: a drop here moves what is dragged. */
    DND_MOVE,
    /** Dragging: a drop here copies what is dragged. */
    DND_COPY,
    /** Dragging: a drop here links to what is dragged. */
    DND_LINK;

    private static final CursorType[] ALL = values();

    /**
     * CEF's number; POINTER for one this library does not know.
     *
     * @param cefType CEF's {@code cef_cursor_type_t} value
     * @return the cursor of that number, never null
     */
    public static CursorType of(int cefType) {
        return cefType >= 0 && cefType < ALL.length ? ALL[cefType] : POINTER;
    }
}
