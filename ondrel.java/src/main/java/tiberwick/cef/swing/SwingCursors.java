package tiberwick.cef.swing;

import java.awt.Cursor;
import tiberwick.cef.CursorType;

/** AWT's predefined cursors for the page's. */
final class SwingCursors {
    private SwingCursors() {
    }

    /** AWT's predefined cursor nearest to the page's. */
    static int cursorOf(CursorType cursor) {
        return switch (cursor) {
            case HAND -> Cursor.HAND_CURSOR;
            case IBEAM, VERTICAL_TEXT -> Cursor.TEXT_CURSOR;
            case WAIT, PROGRESS -> Cursor.WAIT_CURSOR;
            case CROSS, CELL -> Cursor.CROSSHAIR_CURSOR;
            case MOVE, GRAB, GRABBING, MIDDLE_PANNING -> Cursor.MOVE_CURSOR;
            case EAST_RESIZE, EAST_PANNING -> Cursor.E_RESIZE_CURSOR;
            case WEST_RESIZE, WEST_PANNING, EAST_WEST_RESIZE, COLUMN_RESIZE -> Cursor.W_RESIZE_CURSOR;
            case NORTH_RESIZE, NORTH_PANNING -> Cursor.N_RESIZE_CURSOR;
            case SOUTH_RESIZE, SOUTH_PANNING, NORTH_SOUTH_RESIZE, ROW_RESIZE -> Cursor.S_RESIZE_CURSOR;
            case NORTH_EAST_RESIZE, NORTH_EAST_PANNING, NORTH_EAST_SOUTH_WEST_RESIZE ->
                    Cursor.NE_RESIZE_CURSOR;
            case NORTH_WEST_RESIZE, NORTH_WEST_PANNING, NORTH_WEST_SOUTH_EAST_RESIZE ->
                    Cursor.NW_RESIZE_CURSOR;
            case SOUTH_EAST_RESIZE, SOUTH_EAST_PANNING -> Cursor.SE_RESIZE_CURSOR;
            case SOUTH_WEST_RESIZE, SOUTH_WEST_PANNING -> Cursor.SW_RESIZE_CURSOR;
            default -> Cursor.DEFAULT_CURSOR;
        };
    }
}
