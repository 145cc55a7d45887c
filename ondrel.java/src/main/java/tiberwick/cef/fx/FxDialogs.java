package tiberwick.cef.fx;

import javafx.scene.Node;
import javafx.scene.control.Alert;
import javafx.scene.control.ButtonType;
import javafx.scene.control.TextInputDialog;
import tiberwick.cef.JsDialog;

/** A page's dialogs as JavaFX's own. */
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
}
