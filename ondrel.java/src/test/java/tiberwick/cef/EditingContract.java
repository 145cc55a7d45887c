package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertInstanceOf;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** Editing, finding and printing to PDF, whichever way the runtime runs. */
abstract class EditingContract {
    abstract CefRuntime runtime();

    /** The value of {@code expression} once {@code condition} holds in the page. */
    static String once(Browser browser, String condition, String expression) throws Exception {
        return browser.evaluate("new Promise(r => { const poll = () => (" + condition + ") ? r("
                + expression + ") : setTimeout(poll, 10); poll(); })").get(20, TimeUnit.SECONDS);
    }

    /** Focuses the browser, then field {@code id} once the page has the focus. */
    static void focusField(Browser browser, String id) throws Exception {
        browser.setFocus(true);
        once(browser, "document.hasFocus()", id + ".focus()");
    }

    @Test
    void editCommandsWorkWhereTheFocusIs() throws Exception {
        try (Browser browser = runtime().newBrowser("data:text/html,<textarea id=t>one two</textarea>"
                + "<input id=i>").view(new SizedView(300, 100)).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            focusField(browser, "t");
            record Step(EditCommand command, String field, String value) {
            }
            for (Step step : List.of(
                    new Step(EditCommand.SELECT_ALL, "t", "one two"),
                    new Step(EditCommand.CUT, "t", ""),
                    new Step(EditCommand.UNDO, "t", "one two"),
                    new Step(EditCommand.REDO, "t", ""),
                    new Step(EditCommand.PASTE, "t", "one two"),
                    new Step(EditCommand.SELECT_ALL, "t", "one two"),
                    new Step(EditCommand.COPY, "t", "one two"),
                    new Step(EditCommand.DELETE, "t", ""),
                    new Step(EditCommand.PASTE_AND_MATCH_STYLE, "t", "one two"))) {
                browser.edit(step.command());
                String value = JsonText.string(step.value());
                assertEquals(value, once(browser, step.field() + ".value === " + value,
                        step.field() + ".value"), step.toString());
            }
            assertThrows(NullPointerException.class, () -> browser.edit(null));
        }
    }

    @Test
    void findingCountsTheMatchesAndStepsThroughThem() throws Exception {
        List<FindResult> heard = new CopyOnWriteArrayList<>();
        try (Browser browser = runtime().newBrowser("data:text/html,<p>one Fox</p><p>two fox</p>"
                + "<p style='margin-top:300px'>three FOX</p>").view(new SizedView(300, 200))
                .listener(new BrowserListener() {
                    @Override
                    public void onFindResult(FindResult result) {
                        heard.add(result);
                    }
                }).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            List<String> steps = new ArrayList<>();
            for (Object[] find : new Object[][] {
                    {true, false, false}, {true, false, true}, {true, false, true},
                    {true, false, true}, {false, false, true}}) {
                FindResult result = browser.find("fox", (boolean) find[0], (boolean) find[1],
                        (boolean) find[2]).get(20, TimeUnit.SECONDS);
                assertTrue(result.finalUpdate());
                steps.add(result.activeMatch() + "/" + result.count());
            }
            assertEquals(List.of("1/3", "2/3", "3/3", "1/3", "3/3"), steps);
            FindResult exact = browser.find("Fox", true, true, false).get(20, TimeUnit.SECONDS);
            assertEquals(List.of(1, 1), List.of(exact.activeMatch(), exact.count()));
            FindResult none = browser.find("wolf", true, false, false).get(20, TimeUnit.SECONDS);
            assertEquals(List.of(0, 0), List.of(none.activeMatch(), none.count()));
            // The third match lies below the view: finding it scrolls it into view.
            FindResult third = browser.find("three", true, false, false).get(20, TimeUnit.SECONDS);
            Rectangle box = third.activeMatchRect();
            assertTrue(box.width > 0 && box.y >= 0 && box.y + box.height <= 200, box.toString());
            browser.stopFinding(false);
            assertEquals("\"three\"", once(browser, "String(getSelection()) !== ''",
                    "String(getSelection())"));
            assertEquals(8, heard.size());
            assertThrows(IllegalArgumentException.class, () -> browser.find("", true, false, false));
        }
    }

    @Test
    void findsAskedQuicklyEachHaveAnAnswerAndTheLastItsOwn() throws Exception {
        try (Browser browser = runtime().newBrowser("data:text/html,<p>one</p><p>ones, two</p>"
                + "<p>gone</p><p>on</p>").view(new SizedView(300, 200)).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            // As a find bar sends them while the user types.
            List<java.util.concurrent.CompletableFuture<FindResult>> typed = new ArrayList<>();
            for (String text : List.of("o", "on", "one")) {
                typed.add(browser.find(text, true, false, false));
            }
            for (var found : typed) {
                found.get(20, TimeUnit.SECONDS);
            }
            assertEquals(3, typed.get(2).get().count(), "the last find's own result");
            // The same search again finds nothing new in CEF: it is answered with the last result.
            assertEquals(3, browser.find("one", true, false, false).get(20, TimeUnit.SECONDS)
                    .count());

            // Stopped before its result, a find is answered or cancelled: it never hangs.
            var stopped = browser.find("two", true, false, false);
            browser.stopFinding(true);
            try {
                assertEquals(1, stopped.get(20, TimeUnit.SECONDS).count());
            } catch (java.util.concurrent.CancellationException cancelled) {
                // Stopped before CEF found it.
            }
            assertEquals(1, browser.find("two", true, false, false).get(20, TimeUnit.SECONDS)
                    .count());
        }
    }

    /** The pages of {@code pdf} as pictures, at 20 pixels an inch. */
    static List<BufferedImage> pagesOf(Path pdf) throws Exception {
        Path folder = Files.createTempDirectory("pages");
        try {
            Process render = new ProcessBuilder("pdftoppm", "-r", "20", "-png", pdf.toString(),
                    folder.resolve("page").toString()).redirectErrorStream(true).start();
            String output = new String(render.getInputStream().readAllBytes());
            assertEquals(0, render.waitFor(), output);
            List<BufferedImage> pages = new ArrayList<>();
            try (var files = Files.list(folder)) {
                for (Path page : files.sorted().toList()) {
                    pages.add(ImageIO.read(page.toFile()));
                }
            }
            return pages;
        } finally {
            Folders.deleteTree(folder);
        }
    }

    @Test
    void aPageIsPrintedToPdfAsTheSettingsSay(@TempDir Path folder) throws Exception {
        try (Browser browser = runtime().newBrowser("data:text/html,<body style='background:red'>"
                + "<p>one</p><p style='break-before:page'>two</p>").view(new SizedView(300, 200))
                .open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            Path plain = browser.printToPdf(folder.resolve("plain.pdf")).get(20, TimeUnit.SECONDS);
            List<BufferedImage> pages = pagesOf(plain);
            assertEquals(2, pages.size());
            // Letter, portrait, backgrounds left out: white.
            assertEquals(List.of(170, 220), List.of(pages.get(0).getWidth(), pages.get(0).getHeight()));
            assertEquals(0xFFFFFF, pages.get(0).getRGB(85, 110) & 0xFFFFFF);

            Path wide = browser.printToPdf(folder.resolve("wide.pdf"), PdfSettings.defaults()
                    .withLandscape(true).withBackground(true).withPaperSize(8.27, 11.69)
                    .withMargins(0, 0, 0, 0).withPageRanges("2")).get(20, TimeUnit.SECONDS);
            pages = pagesOf(wide);
            assertEquals(1, pages.size());
            BufferedImage page = pages.get(0);
            assertTrue(page.getWidth() > page.getHeight(), page.getWidth() + "x" + page.getHeight());
            // Backgrounds printed, to the paper's edge.
            assertEquals(0xFF0000, page.getRGB(2, 2) & 0xFFFFFF);

            ExecutionException failed = assertThrows(ExecutionException.class,
                    () -> browser.printToPdf(folder.resolve("none.pdf"),
                            PdfSettings.defaults().withPageRanges("50-60")).get(20, TimeUnit.SECONDS));
            assertInstanceOf(CefException.class, failed.getCause());
            // CEF tells no reason: the ranges asked for are the likely one.
            assertEquals("the page could not be printed to a PDF: page ranges beyond its last page"
                    + " fail it (\"50-60\")", failed.getCause().getMessage());
            // A folder that is not there is told before the page prints.
            ExecutionException nowhere = assertThrows(ExecutionException.class,
                    () -> browser.printToPdf(folder.resolve("missing/none.pdf"))
                            .get(20, TimeUnit.SECONDS));
            assertInstanceOf(IllegalArgumentException.class, nowhere.getCause());
            assertEquals("the folder " + JsonText.string(folder.resolve("missing").toString())
                    + " for the PDF does not exist", nowhere.getCause().getMessage());
            assertFalse(Files.exists(folder.resolve("missing")));
            assertThrows(IllegalArgumentException.class, () -> PdfSettings.defaults().withScale(3));
            // Paper Chromium cannot print on is refused before Chromium is asked: a paper
            // of 1e-300 inches would end Chromium's browser process, CEF's own.
            Map<String, org.junit.jupiter.api.function.Executable> refused = Map.of(
                    "paperWidth must be 1/24 (3 points) or more and at most 200 inches: 1.0E-300",
                    () -> PdfSettings.defaults().withPaperSize(1e-300, 1),
                    "the left and right margins leave no room on a page 0.5 inches wide",
                    () -> PdfSettings.defaults().withPaperSize(0.5, 11),
                    "the top and bottom margins leave no room on a page 1.0 inches high",
                    () -> PdfSettings.defaults().withPaperSize(2, 1).withMargins(0.5, 0, 0.5, 0),
                    "the left and right margins leave no room on a page 1.0 inches wide",
                    () -> PdfSettings.defaults().withPaperSize(2, 1).withLandscape(true)
                            .withMargins(0, 0.5, 0, 0.5),
                    // Page ranges Chromium would fail the PDF on, telling nothing.
                    "pageRanges \"abc\": \"abc\" is not a page or a range of pages (pages from 1,"
                            + " such as \"1-3,5\" or \"4-\")",
                    () -> PdfSettings.defaults().withPageRanges("abc"),
                    "pageRanges \"1,-\": \"-\" is not a page or a range of pages (pages from 1,"
                            + " such as \"1-3,5\" or \"4-\")",
                    () -> PdfSettings.defaults().withPageRanges("1,-"),
                    "pageRanges \"0\": pages count from 1",
                    () -> PdfSettings.defaults().withPageRanges("0"),
                    "pageRanges \"2, 7-3\": \"7-3\" ends before it starts",
                    () -> PdfSettings.defaults().withPageRanges("2, 7-3"));
            refused.forEach((message, settings) -> assertEquals(message,
                    assertThrows(IllegalArgumentException.class, settings).getMessage()));
            PdfSettings.defaults().withMargins(0, 0, 0, 0).withPaperSize(1.0 / 24, 1.0 / 24);
            PdfSettings.defaults().withPageRanges(" 1-3 , 5,-2, 4- ,");
        }
    }
}
