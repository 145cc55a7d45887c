package tiberwick.cef;

import java.util.List;
import java.util.Objects;
import java.util.function.BiConsumer;

/**
 * A dialog a page opened. The page waits for its answer: {@link #accept()},
 * {@link #accept(String)} for a prompt's text, {@link #cancel()} or
 * {@link #dismiss()}, once, from any thread. A second answer throws
 * {@link IllegalStateException}. The page may close the dialog itself before
 * it is answered (a navigation takes it away, and so does the browser's
 * close): {@link #whenClosedByPage} hears of it, and an answer after that
 * does nothing.
 */
public final class JsDialog {
    /** What kind of dialog the page opened. */
    public enum Type {
        /** {@code alert}: a message to acknowledge. */
        ALERT("alert"),
        /** {@code confirm}: a question answered OK or cancel. */
        CONFIRM("confirm"),
        /** {@code prompt}: a question answered with a line of text. */
        PROMPT("prompt"),
        /** Whether to leave the page: its {@code beforeunload} handler asks the user to confirm. */
        BEFORE_UNLOAD("beforeunload");

        private final String wireName;

        Type(String wireName) {
            this.wireName = wireName;
        }

        /** The type the native side names {@code wireName}; an unknown one is an alert. */
        static Type named(String wireName) {
            for (Type type : values()) {
                if (type.wireName.equals(wireName)) {
                    return type;
                }
            }
            return ALERT;
        }
    }

    private final Type type;
    private final String message;
    private final String defaultPromptText;
    private final BiConsumer<Boolean, String> answer;
    private final Object lock = new Object();
    private boolean answered;                                                 // Guarded by lock.
    private boolean closedByPage;                                             // Guarded by lock.
    private final List<Runnable> onClosedByPage = new java.util.ArrayList<>();  // Guarded by lock.

    /** {@code answer} gets (accept, text) once. */
    JsDialog(Type type, String message, String defaultPromptText,
            BiConsumer<Boolean, String> answer) {
        this.type = type;
        this.message = message;
        this.defaultPromptText = defaultPromptText;
        this.answer = answer;
    }

    /**
     * The kind of dialog.
     *
     * @return the dialog's type; never null
     */
    public Type type() {
        return type;
    }

    /**
     * The page's text; for {@link Type#BEFORE_UNLOAD}, what the browser asks.
     *
     * @return the text to show
     */
    public String message() {
        return message;
    }

    /**
     * A prompt's text before the user changes it; "" for other dialogs.
     *
     * @return the prompt's default text
     */
    public String defaultPromptText() {
        return defaultPromptText;
    }

    /**
     * OK: alert returns, confirm is true, prompt gets its default text, the page is left.
     *
     * @throws IllegalStateException when the dialog was answered already
     */
    public void accept() {
        answer(true, defaultPromptText);
    }

    /**
     * OK with {@code text} for a prompt.
     *
     * @param text what the prompt returns; not null
     * @throws IllegalStateException when the dialog was answered already
     */
    public void accept(String text) {
        answer(true, Objects.requireNonNull(text, "text"));
    }

    /**
     * Cancel: confirm is false, prompt is null, the page stays.
     *
     * @throws IllegalStateException when the dialog was answered already
     */
    public void cancel() {
        answer(false, "");
    }

    /**
     * What a windowless browser does alone: cancel, but leave the page when asked to.
     *
     * @throws IllegalStateException when the dialog was answered already
     */
    public void dismiss() {
        answer(type == Type.BEFORE_UNLOAD, "");
    }

    /**
     * Runs {@code action} once the page closes this dialog before it was
     * answered, or at once when it has; never when it was answered first.
     * Views close their own dialog with it. The action runs on the thread
     * that tells the browser's listener, or on the caller's.
     *
     * @param action what to do when the page closed the dialog
     * @throws NullPointerException when {@code action} is null
     */
    public void whenClosedByPage(Runnable action) {
        Objects.requireNonNull(action, "action");
        synchronized (lock) {
            if (!closedByPage) {
                if (!answered) {
                    onClosedByPage.add(action);
                }
                return;
            }
        }
        action.run();
    }

    /**
     * Whether the page closed this dialog before it was answered.
     *
     * @return true once the page closed it
     */
    public boolean closedByPage() {
        synchronized (lock) {
            return closedByPage;
        }
    }

    /** The page closed the dialog: answers do nothing from now on. */
    void closeByPage() {
        List<Runnable> actions;
        synchronized (lock) {
            if (answered) {
                return;
            }
            answered = true;
            closedByPage = true;
            actions = List.copyOf(onClosedByPage);
            onClosedByPage.clear();
        }
        actions.forEach(Runnable::run);
    }

    /** Dismisses the dialog unless it was answered: a page never waits on a failed listener. */
    void dismissUnanswered() {
        synchronized (lock) {
            if (answered) {
                return;
            }
            answered = true;
            onClosedByPage.clear();
        }
        answer.accept(type == Type.BEFORE_UNLOAD, "");
    }

    private void answer(boolean accept, String text) {
        synchronized (lock) {
            if (answered) {
                if (closedByPage) {
                    return;  // The page no longer waits.
                }
                throw new IllegalStateException("the dialog was answered already");
            }
            answered = true;
            onClosedByPage.clear();
        }
        answer.accept(accept, text);
    }
}
