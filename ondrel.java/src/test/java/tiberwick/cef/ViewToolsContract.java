package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import java.util.List;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * What a view does as a browser does, whichever toolkit draws it: the
 * desktop's clipboard, context menus, the find bar. Each toolkit's test
 * shows the tools page ({@link ScreenCheck#toolsServer()}) in a window of
 * 400 x 300 at ({@link #X}, {@link #Y}) and drives it with its robot.
 */
public abstract class ViewToolsContract {
    public static final int X = 100;
    public static final int Y = 80;

    /** The browser of the view showing the tools page; set by {@link #showTheToolsPage()}. */
    protected Browser browser;

    /** A window at (X, Y) with a view of 400 x 300 showing {@code url}; its browser. */
    protected abstract Browser show(String url) throws Exception;

    /** The tools page's server, for the whole class. */
    protected abstract com.sun.net.httpserver.HttpServer server();

    protected abstract void closeWindow() throws Exception;

    /** The colour at (x, y) of the view, as RGB. */
    protected abstract int pixel(int x, int y);

    /** A click of the left or the right button at (x, y) of the view. */
    protected abstract void click(int x, int y, boolean right);

    /** Presses and releases the key of that name ("A", "ENTER", "ESCAPE"), with Ctrl or Shift held. */
    protected abstract void key(String name, boolean control, boolean shift);

    protected abstract String desktopText();

    protected abstract void setDesktopText(String text);

    /** Whether the view's context menu shows. */
    protected abstract boolean menuShowing();

    /** The items of the menu showing: "label" or "label (disabled)", separators as "-". */
    protected abstract List<String> menuItems();

    /** Chooses {@code label} in the menu showing, as a click on it does. */
    protected abstract void chooseMenuItem(String label);

    /** Closes the menu showing without a choice. */
    protected abstract void dismissMenu();

    /** Whether the find bar shows with its text field focused. */
    protected abstract boolean findBarReady();

    protected abstract String findBarStatus();

    /** Whether the find bar shows. */
    protected abstract boolean findBarShowing();

    /** Whether the view itself has the keyboard. */
    protected abstract boolean viewFocused();

    protected abstract void setFindBarEnabled(boolean enabled);

    protected String page(String expression) {
        return ScreenCheck.evaluate(browser, expression);
    }

    @BeforeEach
    void showTheToolsPage() throws Exception {
        browser = show(ScreenCheck.url(server(), "/tools"));
        ScreenCheck.await("the page", () -> page("document.title").equals("\"tools\""));
        ScreenCheck.await("the page on screen", () -> pixel(390, 290) == 0xFFFFFF);
    }

    @AfterEach
    void closeTheWindow() throws Exception {
        closeWindow();
    }

    private void type(String... keys) {
        for (String name : keys) {
            key(name, false, false);
        }
    }

    @Test
    void textCopiedInThePagePastesOnTheDesktopAndBack() throws Exception {
        // Not what the page copies, so that the wait below waits for the copy.
        setDesktopText("from before");
        click(60, 30, false);
        ScreenCheck.await("the text area focused",
                () -> page("document.activeElement === t && document.hasFocus()").equals("true"));
        key("A", true, false);
        key("C", true, false);
        ScreenCheck.await("the page's text on the desktop",
                () -> desktopText().equals("from the page"));

        setDesktopText("from the desktop");
        click(60, 80, false);
        ScreenCheck.await("the field focused", () -> page("document.activeElement === i").equals("true"));
        key("V", true, false);
        ScreenCheck.await("the desktop's text in the page",
                () -> page("i.value").equals("\"from the desktop\""));
        // Cut takes it out of the page and onto the desktop.
        setDesktopText("");
        key("A", true, false);
        key("X", true, false);
        ScreenCheck.await("the cut text on the desktop", () -> page("i.value").equals("\"\"")
                && desktopText().equals("from the desktop"));
    }

    /** Right-clicks at (x, y), waits for the view's menu, then chooses {@code label}. */
    private List<String> chooseFromMenu(int x, int y, String label) throws Exception {
        click(x, y, true);
        ScreenCheck.await("the context menu", this::menuShowing);
        List<String> items = menuItems();
        chooseMenuItem(label);
        ScreenCheck.await("the menu closed", () -> !menuShowing());
        return items;
    }

    @Test
    void aRightClickShowsWhatABrowserOffersAndItsChoicesAct() throws Exception {
        String next = ScreenCheck.url(server(), "/next");
        assertEquals(List.of("Open link", "Copy link address"),
                chooseFromMenu(250, 25, "Copy link address"));
        ScreenCheck.await("the link's address on the desktop", () -> desktopText().equals(next));

        // In a field with text: the field's commands, each carried out.
        assertEquals(List.of("Cut (disabled)", "Copy (disabled)", "Paste", "-", "Select all"),
                chooseFromMenu(40, 20, "Select all"));
        ScreenCheck.await("the text area selected", () -> page(
                "t.selectionStart === 0 && t.selectionEnd === t.value.length").equals("true"));
        assertEquals(List.of("Cut", "Copy", "Paste", "-", "Select all"),
                chooseFromMenu(40, 20, "Copy"));
        ScreenCheck.await("the copied text on the desktop",
                () -> desktopText().equals("from the page"));

        chooseFromMenu(250, 25, "Open link");
        ScreenCheck.await("the link's page", () -> page("document.title").equals("\"next\""));
        assertEquals(List.of("Back", "Forward (disabled)", "Reload"),
                chooseFromMenu(300, 250, "Back"));
        ScreenCheck.await("the page before", () -> page("document.title").equals("\"tools\""));

        // Closed without a choice, the menu lets the page go on.
        click(300, 250, true);
        ScreenCheck.await("the context menu", this::menuShowing);
        dismissMenu();
        ScreenCheck.await("the menu closed", () -> !menuShowing());
        click(60, 80, false);
        type("O", "K");
        ScreenCheck.await("typing after the menu", () -> page("i.value").equals("\"ok\""));
    }

    @Test
    void ctrlFOpensTheFindBarUnlessTheProgramLeavesItToThePage() throws Exception {
        click(300, 250, false);
        key("F", true, false);
        ScreenCheck.await("the find bar, ready to type", this::findBarReady);
        type("F", "O", "X");
        ScreenCheck.await("the first of three", () -> findBarStatus().equals("1 of 3"));
        type("ENTER");
        ScreenCheck.await("the second", () -> findBarStatus().equals("2 of 3"));
        key("ENTER", false, true);
        key("ENTER", false, true);
        ScreenCheck.await("back past the first", () -> findBarStatus().equals("3 of 3"));
        type("ESCAPE");
        ScreenCheck.await("the bar closed, the page with the keys",
                () -> !findBarShowing() && viewFocused());
        // The bar's stop leaves the active match selected, as a browser's does.
        ScreenCheck.await("the match selected",
                () -> page("String(getSelection())").equals("\"fox\""));
        assertEquals("\"tools\"", page("document.title"), "the page saw none of it");

        setFindBarEnabled(false);
        key("F", true, false);
        ScreenCheck.await("Ctrl+F in the page", () -> page("document.title").equals("\"ctrl-f\""));
        assertFalse(findBarShowing());
    }
}
