package tiberwick.cef.swing;

import java.awt.Component;
import java.awt.Cursor;
import javax.swing.JDialog;
import javax.swing.JOptionPane;
import javax.swing.SwingUtilities;
import tiberwick.cef.CursorType;
import tiberwick.cef.JsDialog;

/** A page's dialogs as Swing's own, and its cursors as AWT's. */
final class SwingDialogs {
    private SwingDialogs() {
    }

    /**
     * On the event thread: asks the user, then answers the page; closes
     * without an answer when the page closes the dialog first.
     */
    static void show(Component parent, JsDialog dialog) {
        String title = "The page says";
        JOptionPane pane = switch (dialog.type()) {
            case ALERT -> new JOptionPane(dialog.message(), JOptionPane.INFORMATION_MESSAGE);
            case CONFIRM -> new JOptionPane(dialog.message(), JOptionPane.QUESTION_MESSAGE,
                    JOptionPane.OK_CANCEL_OPTION);
            case PROMPT -> {
                JOptionPane input = new JOptionPane(dialog.message(),
                        JOptionPane.QUESTION_MESSAGE, JOptionPane.OK_CANCEL_OPTION);
                input.setWantsInput(true);
                input.setInitialSelectionValue(dialog.defaultPromptText());
                yield input;
            }
            case BEFORE_UNLOAD -> new JOptionPane(
                    "Leave this page? Changes you made may not be saved.",
                    JOptionPane.QUESTION_MESSAGE, JOptionPane.OK_CANCEL_OPTION);
        };
        JDialog window = pane.createDialog(parent,
                dialog.type() == JsDialog.Type.BEFORE_UNLOAD ? "Leave page?" : title);
        dialog.whenClosedByPage(() -> SwingUtilities.invokeLater(window::dispose));
        window.setVisible(true);  // Modal: returns once it is closed.
        window.dispose();
        if (dialog.closedByPage()) {
            return;
        }
        boolean ok = dialog.type() == JsDialog.Type.ALERT
                || Integer.valueOf(JOptionPane.OK_OPTION).equals(pane.getValue());
        if (!ok) {
            dialog.cancel();
        } else if (dialog.type() == JsDialog.Type.PROMPT) {
            Object text = pane.getInputValue();
            dialog.accept(text == JOptionPane.UNINITIALIZED_VALUE || text == null ? ""
                    : text.toString());
        } else {
            dialog.accept();
        }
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
