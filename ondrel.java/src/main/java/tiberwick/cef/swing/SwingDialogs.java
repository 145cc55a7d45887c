package tiberwick.cef.swing;

import java.awt.Component;
import javax.swing.JDialog;
import javax.swing.JOptionPane;
import javax.swing.SwingUtilities;
import tiberwick.cef.JsDialog;

/** A page's dialogs as Swing's own. */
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
}
