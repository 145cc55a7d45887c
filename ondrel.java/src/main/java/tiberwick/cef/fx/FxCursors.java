package tiberwick.cef.fx;

import javafx.scene.Cursor;
import tiberwick.cef.CursorType;

/** JavaFX's cursors for the page's. */
final class FxCursors {
    private FxCursors() {
    }

    /** JavaFX's cursor nearest to the page's. */
    static Cursor cursorOf(CursorType cursor) {
        return switch (cursor) {
            case HAND -> Cursor.HAND;
            case IBEAM, VERTICAL_TEXT -> Cursor.TEXT;
            case WAIT, PROGRESS -> Cursor.WAIT;
            case CROSS, CELL -> Cursor.CROSSHAIR;
            case MOVE, MIDDLE_PANNING -> Cursor.MOVE;
            case GRAB -> Cursor.OPEN_HAND;
            case GRABBING -> Cursor.CLOSED_HAND;
            case NONE -> Cursor.NONE;
            case NOT_ALLOWED, NO_DROP -> Cursor.DISAPPEAR;
            case EAST_RESIZE, EAST_PANNING -> Cursor.E_RESIZE;
            case WEST_RESIZE, WEST_PANNING -> Cursor.W_RESIZE;
            case EAST_WEST_RESIZE, COLUMN_RESIZE -> Cursor.H_RESIZE;
            case NORTH_RESIZE, NORTH_PANNING -> Cursor.N_RESIZE;
            case SOUTH_RESIZE, SOUTH_PANNING -> Cursor.S_RESIZE;
            case NORTH_SOUTH_RESIZE, ROW_RESIZE -> Cursor.V_RESIZE;
            case NORTH_EAST_RESIZE, NORTH_EAST_PANNING, NORTH_EAST_SOUTH_WEST_RESIZE -> Cursor.NE_RESIZE;
            case NORTH_WEST_RESIZE, NORTH_WEST_PANNING, NORTH_WEST_SOUTH_EAST_RESIZE -> Cursor.NW_RESIZE;
            case SOUTH_EAST_RESIZE, SOUTH_EAST_PANNING -> Cursor.SE_RESIZE;
            case SOUTH_WEST_RESIZE, SOUTH_WEST_PANNING -> Cursor.SW_RESIZE;
            default -> Cursor.DEFAULT;
        };
    }
}
