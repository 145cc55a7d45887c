package tiberwick.cef.swing;

import java.awt.Toolkit;
import java.awt.datatransfer.StringSelection;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.swing.JComponent;
import javax.swing.JMenuItem;
import javax.swing.JPopupMenu;
import javax.swing.SwingUtilities;
import javax.swing.event.PopupMenuEvent;
import javax.swing.event.PopupMenuListener;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.ContextMenu;
import tiberwick.cef.ContextMenuHandler;

/**
 * A page's context menus as Swing popup menus, with what a browser offers.
 * The answers leave the event thread, on the panel's input.
 */
final class SwingContextMenus implements ContextMenuHandler {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final JComponent owner;
    private final BrowserInput input;

    SwingContextMenus(JComponent owner, BrowserInput input) {
        this.owner = owner;
        this.input = input;
    }

    @Override
    public void onContextMenu(ContextMenu menu) {
        SwingUtilities.invokeLater(() -> {
            try {
                popupFor(menu).show(owner, menu.x(), menu.y());
            } catch (RuntimeException e) {
                LOG.log(System.Logger.Level.WARNING, "the context menu could not be shown", e);
                input.send(b -> closeUnanswered(menu));
            }
        });
    }

    /** The popup for {@code menu}; closing it without a choice closes the menu. */
    JPopupMenu popupFor(ContextMenu menu) {
        JPopupMenu popup = new JPopupMenu();
        AtomicBoolean chosen = new AtomicBoolean();
        List<List<ContextMenu.Choice>> groups = menu.choices();
        for (List<ContextMenu.Choice> group : groups) {
            if (popup.getComponentCount() > 0) {
                popup.addSeparator();
            }
            for (ContextMenu.Choice choice : group) {
                JMenuItem item = new JMenuItem(choice.label());
                item.setEnabled(menu.isEnabled(choice));
                item.addActionListener(e -> {
                    chosen.set(true);
                    choose(menu, choice);
                });
                popup.add(item);
            }
        }
        popup.addPopupMenuListener(new PopupMenuListener() {
            @Override
            public void popupMenuWillBecomeVisible(PopupMenuEvent e) {
            }

            @Override
            public void popupMenuWillBecomeInvisible(PopupMenuEvent e) {
                // A choice's action comes after this: the menu closes once that had its turn.
                SwingUtilities.invokeLater(() -> {
                    if (!chosen.get()) {
                        input.send(b -> closeUnanswered(menu));
                    }
                });
            }

            @Override
            public void popupMenuCanceled(PopupMenuEvent e) {
            }
        });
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
            Toolkit.getDefaultToolkit().getSystemClipboard()
                    .setContents(new StringSelection(menu.linkUrl()), null);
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
