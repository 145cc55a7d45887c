package tiberwick.cef.fx;

import javafx.application.Platform;
import javafx.geometry.Insets;
import javafx.geometry.Pos;
import javafx.scene.control.Button;
import javafx.scene.control.CheckBox;
import javafx.scene.control.Label;
import javafx.scene.control.TextField;
import javafx.scene.input.KeyCode;
import javafx.scene.layout.HBox;
import javafx.scene.layout.Region;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.FindBarSearch;

/**
 * The view's find bar: what it types is found in the page as it types;
 * Enter finds the next match, Shift+Enter the one before, Escape closes it.
 * Its calls leave the application thread on the view's input.
 */
final class FxFindBar extends HBox {
    static final double COUNT_GAP = 6;
    private final FindBarSearch search;
    private final Runnable closed;
    final TextField text = new TextField();
    final CheckBox matchCase = new CheckBox("Match case");
    final Label status = new Label();

    /** {@code closed} runs on the application thread once the bar is closed. */
    FxFindBar(BrowserInput input, Runnable closed) {
        super(4);
        this.search = new FindBarSearch(input, Platform::runLater, status::setText);
        this.closed = closed;
        setAlignment(Pos.CENTER_LEFT);
        setPadding(new Insets(2, 4, 2, 4));
        setStyle("-fx-background-color: -fx-background; -fx-border-color: -fx-box-border;");
        Button previous = new Button("Previous");
        Button next = new Button("Next");
        Button close = new Button("Close");
        text.setPrefColumnCount(16);
        // The count stands apart from the check box and the button beside it.
        status.setPadding(new Insets(0, COUNT_GAP, 0, COUNT_GAP));
        // Short of room, the text field gives way: every label stays whole.
        text.setMinWidth(40);
        for (Region whole : new Region[] {previous, next, matchCase, status, close}) {
            whole.setMinWidth(Region.USE_PREF_SIZE);
        }
        getChildren().addAll(text, previous, next, matchCase, status, close);
        setVisible(false);
        setManaged(false);
        text.textProperty().addListener((o, was, now) -> find(true, false));
        text.setOnKeyPressed(e -> {
            if (e.getCode() == KeyCode.ENTER) {
                find(!e.isShiftDown(), true);
            } else if (e.getCode() == KeyCode.ESCAPE) {
                close();
            }
        });
        previous.setOnAction(e -> find(false, true));
        next.setOnAction(e -> find(true, true));
        matchCase.setOnAction(e -> find(true, false));
        close.setOnAction(e -> close());
    }

    /**
     * The view sizes the bar, which it leaves out of its own size: a change
     * of what the bar wants (a longer count, its controls' first styling)
     * has the view lay it out again, else the bar would squeeze its labels.
     */
    @Override
    public void requestLayout() {
        super.requestLayout();
        if (getParent() != null) {
            getParent().requestLayout();
        }
    }

    /** Shows the bar with its text selected, ready to type. */
    void open() {
        setVisible(true);
        text.selectAll();
        text.requestFocus();
    }

    void close() {
        if (!isVisible()) {
            return;
        }
        setVisible(false);
        search.stop();
        closed.run();
    }

    private void find(boolean forward, boolean findNext) {
        search.find(text.getText(), matchCase.isSelected(), forward, findNext);
    }
}
