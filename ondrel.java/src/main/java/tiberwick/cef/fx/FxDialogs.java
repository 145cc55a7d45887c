package tiberwick.cef.fx;

import javafx.scene.Cursor;
import javafx.scene.Node;
import javafx.scene.control.Alert;
import javafx.scene.control.ButtonType;
import javafx.scene.control.TextInputDialog;
import tiberwick.cef.CursorType;
import tiberwick.cef.JsDialog;

/** A page's dialogs as JavaFX's own, and its cursors as JavaFX's. */
final class FxDialogs {
    private FxDialogs() {
    }

    /** On the application thread: asks the user, then answers the page. */
    static void show(Node owner, JsDialog dialog) {
        if (dialog.type() == JsDialog.Type.PROMPT) {
            TextInputDialog prompt = new TextInputDialog(dialog.defaultPromptText());
            prompt.setHeaderText(dialog.message());
            owned(prompt, owner);
            closedByPage(prompt, dialog, null);
            java.util.Optional<String> text = prompt.showAndWait();
            if (!dialog.closedByPage()) {
                text.ifPresentOrElse(dialog::accept, dialog::cancel);
            }
            return;
        }
        Alert alert = dialog.type() == JsDialog.Type.ALERT
                ? new Alert(Alert.AlertType.INFORMATION, dialog.message())
                : new Alert(Alert.AlertType.CONFIRMATION,
                        dialog.type() == JsDialog.Type.BEFORE_UNLOAD
                                ? "Leave this page? Changes you made may not be saved."
                                : dialog.message());
        alert.setHeaderText(null);
        owned(alert, owner);
        closedByPage(alert, dialog, ButtonType.CANCEL);
        boolean ok = alert.showAndWait().orElse(ButtonType.CANCEL) == ButtonType.OK;
        if (dialog.closedByPage()) {
            return;
        }
        if (ok || dialog.type() == JsDialog.Type.ALERT) {
            dialog.accept();
        } else {
            dialog.cancel();
        }
    }

    /** Closes {@code shown} with {@code result} when the page closes the dialog first. */
    private static <R> void closedByPage(javafx.scene.control.Dialog<R> shown, JsDialog dialog,
            R result) {
        dialog.whenClosedByPage(() -> javafx.application.Platform.runLater(() -> {
            shown.setResult(result);
            shown.close();
        }));
    }

    private static void owned(javafx.scene.control.Dialog<?> dialog, Node owner) {
        dialog.setTitle("The page says");
        if (owner.getScene() != null && owner.getScene().getWindow() != null) {
            dialog.initOwner(owner.getScene().getWindow());
        }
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
