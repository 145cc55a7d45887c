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
    static final double MIN_TEXT_WIDTH = 40;
    /** What gives way once the field is at its least: the count and Close never do. */
    private final Region[] yielding;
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
        text.setMinWidth(MIN_TEXT_WIDTH);
        for (Region whole : new Region[] {status, close}) {
            whole.setMinWidth(Region.USE_PREF_SIZE);
        }
        yielding = new Region[] {previous, next, matchCase};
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

    /**
     * Short of room, the field gives way first, down to its least; then the
     * buttons and the check box, in proportion to what each can give, down
     * to their ellipsis. The count and Close stay whole. (HBox would shrink
     * every child at once.)
     */
    @Override
    protected void layoutChildren() {
        java.util.List<javafx.scene.Node> children = getManagedChildren();
        double[] widths = new double[children.size()];
        double wanted = 0;
        for (int i = 0; i < widths.length; i++) {
            widths[i] = snapSizeX(children.get(i).prefWidth(-1));
            wanted += widths[i];
        }
        Insets insets = getInsets();
        double room = getWidth() - insets.getLeft() - insets.getRight()
                - snapSpaceX(getSpacing()) * Math.max(0, widths.length - 1);
        double over = wanted - room;
        int field = children.indexOf(text);
        if (over > 0 && field >= 0) {
            double give = Math.min(over, widths[field] - snapSizeX(text.minWidth(-1)));
            widths[field] -= Math.max(0, give);
            over -= Math.max(0, give);
        }
        double canGive = 0;
        for (Region region : yielding) {
            int i = children.indexOf(region);
            canGive += i < 0 ? 0 : Math.max(0, widths[i] - region.minWidth(-1));
        }
        if (over > 0 && canGive > 0) {
            double share = Math.min(1, over / canGive);
            for (Region region : yielding) {
                int i = children.indexOf(region);
                if (i >= 0) {
                    widths[i] = snapSizeX(widths[i]
                            - share * Math.max(0, widths[i] - region.minWidth(-1)));
                }
            }
        }
        double x = insets.getLeft();
        double y = insets.getTop();
        double height = getHeight() - y - insets.getBottom();
        for (int i = 0; i < widths.length; i++) {
            layoutInArea(children.get(i), x, y, widths[i], height, 0, Insets.EMPTY, true,
                    isFillHeight(), javafx.geometry.HPos.LEFT, javafx.geometry.VPos.CENTER);
            x += widths[i] + snapSpaceX(getSpacing());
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
