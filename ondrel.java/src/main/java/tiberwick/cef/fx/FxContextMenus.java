package tiberwick.cef.fx;

import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import javafx.application.Platform;
import javafx.geometry.Point2D;
import javafx.scene.Node;
import javafx.scene.control.MenuItem;
import javafx.scene.control.SeparatorMenuItem;
import javafx.scene.input.ClipboardContent;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.ContextMenu;
import tiberwick.cef.ContextMenuHandler;

/**
 * A page's context menus as JavaFX context menus, with what a browser
 * offers. The answers leave the application thread, on the view's input.
 */
final class FxContextMenus implements ContextMenuHandler {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Node owner;
    private final BrowserInput input;

    FxContextMenus(Node owner, BrowserInput input) {
        this.owner = owner;
        this.input = input;
    }

    @Override
    public void onContextMenu(ContextMenu menu) {
        Platform.runLater(() -> {
            try {
                Point2D at = owner.localToScreen(menu.x(), menu.y());
                javafx.scene.control.ContextMenu popup = popupFor(menu);
                if (at == null) {
                    throw new IllegalStateException("the view is not on a screen");
                }
                // A pixel off the pointer: on a desktop whose focus follows
                // the pointer, a menu under it would take the focus and hide.
                popup.show(owner, at.getX() + 1, at.getY() + 1);
            } catch (RuntimeException e) {
                LOG.log(System.Logger.Level.WARNING, "the context menu could not be shown", e);
                input.send(b -> closeUnanswered(menu));
            }
        });
    }

    /** The popup for {@code menu}; hidden without a choice, it closes the menu. */
    javafx.scene.control.ContextMenu popupFor(ContextMenu menu) {
        javafx.scene.control.ContextMenu popup = new javafx.scene.control.ContextMenu();
        AtomicBoolean chosen = new AtomicBoolean();
        for (List<ContextMenu.Choice> group : menu.choices()) {
            if (!popup.getItems().isEmpty()) {
                popup.getItems().add(new SeparatorMenuItem());
            }
            for (ContextMenu.Choice choice : group) {
                MenuItem item = new MenuItem(choice.label());
                item.setDisable(!menu.isEnabled(choice));
                item.setOnAction(e -> {
                    chosen.set(true);
                    choose(menu, choice);
                });
                popup.getItems().add(item);
            }
        }
        // An item's action comes before the menu hides: a hiding without one is a cancel.
        popup.setOnHidden(e -> Platform.runLater(() -> {
            if (!chosen.get()) {
                input.send(b -> closeUnanswered(menu));
            }
        }));
        return popup;
    }

    private void choose(ContextMenu menu, ContextMenu.Choice choice) {
        if (choice.command().isPresent()) {
            input.send(b -> menu.run(choice.command().get()));
        } else if (choice == ContextMenu.Choice.OPEN_LINK) {
            input.send(b -> {
                menu.cancel();
                b.loadUrl(menu.linkUrl());
            });
        } else {
            ClipboardContent content = new ClipboardContent();
            content.putString(menu.linkUrl());
            javafx.scene.input.Clipboard.getSystemClipboard().setContent(content);
            input.send(b -> menu.cancel());
        }
    }

    private static void closeUnanswered(ContextMenu menu) {
        try {
            menu.cancel();
        } catch (IllegalStateException answered) {
            // Answered already.
        }
    }
}
