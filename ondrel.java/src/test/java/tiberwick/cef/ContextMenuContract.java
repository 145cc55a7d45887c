package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;

/** A page's context menus, shown by the program, whichever way the runtime runs. */
abstract class ContextMenuContract extends EditingContract {
    /**
     * A link at the top, an image below it, a paragraph below that, then a
     * field, each 30 high. A right click counts in the title.
     */
    static final String MENU_PAGE = "data:text/html,<body style=margin:0>"
            + "<a href='https://a.test/linked' style=position:absolute;top:0;display:block;width:200px;height:30px>link</a>"
            + "<img alt=picture src='data:image/svg+xml,<svg xmlns=%22http://www.w3.org/2000/svg%22 width=%2250%22 height=%2230%22/>'"
            + " style=position:absolute;top:30px>"
            + "<p id=p style=position:absolute;top:60px;margin:0;height:30px>some words here</p>"
            + "<input id=f value=field style=position:absolute;top:90px;height:30px>";

    static void rightClick(Browser browser, int x, int y) {
        browser.mouseButton(MouseButton.RIGHT, x, y, false, 1, Modifiers.RIGHT_BUTTON);
        browser.mouseButton(MouseButton.RIGHT, x, y, true, 1, 0);
    }

    static List<Integer> commandsOf(ContextMenu menu) {
        return menu.items().stream().map(ContextMenu.Item::commandId).toList();
    }

    @Test
    void aMenuTellsWhatItWasOpenedOnAndCarriesOutTheCommandChosen() throws Exception {
        BlockingQueue<ContextMenu> menus = new LinkedBlockingQueue<>();
        try (Browser browser = runtime().newBrowser(MENU_PAGE).view(new SizedView(300, 130))
                .onContextMenu(menus::add).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.setFocus(true);

            rightClick(browser, 20, 15);
            ContextMenu link = menus.poll(20, TimeUnit.SECONDS);
            assertTrue(link.isLink());
            assertEquals("https://a.test/linked", link.linkUrl());
            assertEquals(List.of(20, 15), List.of(link.x(), link.y()));
            assertEquals(List.of(100, 101, -1, 131, 132), commandsOf(link));
            assertEquals(ContextMenu.Item.Kind.SEPARATOR, link.items().get(2).kind());
            assertEquals(browser.canGoBack(), link.items().get(0).enabled());
            link.cancel();
            assertThrows(IllegalStateException.class, () -> link.run(MenuCommand.BACK));

            rightClick(browser, 20, 45);
            ContextMenu image = menus.poll(20, TimeUnit.SECONDS);
            assertEquals(ContextMenu.MediaType.IMAGE, image.mediaType());
            assertTrue(image.sourceUrl().startsWith("data:image/svg+xml"), image.sourceUrl());
            assertEquals("picture", image.titleText());
            image.cancel();

            browser.evaluate("getSelection().selectAllChildren(p)").get(20, TimeUnit.SECONDS);
            rightClick(browser, 20, 75);
            ContextMenu selection = menus.poll(20, TimeUnit.SECONDS);
            assertTrue(selection.hasSelection());
            assertEquals("some words here", selection.selectionText());
            assertEquals(List.of(113), commandsOf(selection));
            selection.run(MenuCommand.COPY);

            rightClick(browser, 20, 105);
            ContextMenu field = menus.poll(20, TimeUnit.SECONDS);
            assertTrue(field.isEditable());
            assertTrue(field.canPaste() && field.canSelectAll());
            assertEquals(List.of(110, 111, -1, 112, 113, 114, 115, -1, 117), commandsOf(field));
            field.run(MenuCommand.SELECT_ALL);
            rightClick(browser, 20, 105);
            ContextMenu selected = menus.poll(20, TimeUnit.SECONDS);
            assertTrue(selected.canCut() && selected.canCopy(), selected.toString());
            assertEquals("field", selected.selectionText());
            // What the paragraph's copy put on the clipboard takes the field's place.
            selected.run(MenuCommand.PASTE);
            assertEquals("\"some words here\"", titleOf(browser, "f.value === 'some words here'",
                    "f.value"));

            // A command of CEF's own that is not an item: the page reloads.
            browser.evaluate("document.title = 'before'").get(20, TimeUnit.SECONDS);
            rightClick(browser, 250, 15);
            ContextMenu page = menus.poll(20, TimeUnit.SECONDS);
            assertFalse(page.isLink() || page.isEditable() || page.hasSelection());
            page.run(MenuCommand.RELOAD);
            assertEquals("\"\"", titleOf(browser, "document.title !== 'before'",
                    "document.title.replace(/^data:.*/, '')"));
        }
    }

    /** {@code value} once {@code condition} holds in the page, within 20 seconds. */
    static String titleOf(Browser browser, String condition, String value) throws Exception {
        return browser.evaluate("new Promise(r => { const poll = () => (" + condition + ") ? r("
                + value + ") : setTimeout(poll, 10); poll(); })").get(20, TimeUnit.SECONDS);
    }
}
