package tiberwick.cef;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** A page's file inputs, answered by the program or cancelled, whichever way the runtime runs. */
abstract class FileDialogContract extends ContextMenuContract {
    /**
     * Three inputs 30 high, one above the other from the top: one file of
     * text or images, many files, a folder. Each tells what it got in the
     * title.
     */
    static final String INPUTS = "data:text/html,<body style=margin:0>"
            + "<input id=one type=file accept='.txt,image/*' style=position:absolute;top:0;height:30px>"
            + "<input id=many type=file multiple style=position:absolute;top:30px;height:30px>"
            + "<input id=folder type=file webkitdirectory style=position:absolute;top:60px;height:30px>"
            + "<script>for (const i of document.querySelectorAll('input')) {"
            + "i.onchange = () => document.title = i.id + ':' + [...i.files].map("
            + "f => (f.webkitRelativePath || f.name) + '=' + f.size).sort();"
            + "i.oncancel = () => document.title = i.id + ':cancelled'; }</script>";

    /** The page's title, once it reads |expected| or 20 seconds have passed. */
    static String titleOnce(Browser browser, String expected) throws Exception {
        return browser.evaluate("new Promise(r => { const poll = () => document.title === "
                + JsonText.string(expected) + " ? r(document.title) : setTimeout(poll, 10); poll(); })")
                .get(20, TimeUnit.SECONDS);
    }

    @Test
    void eachModeAsksForItsFilesAndThePageSeesExactlyThose(@TempDir Path files) throws Exception {
        Path a = Files.writeString(files.resolve("a.txt"), "one");
        Path b = Files.writeString(files.resolve("b.txt"), "three");
        Path folder = Files.createDirectories(files.resolve("folder/inner"));
        Files.writeString(files.resolve("folder/c.txt"), "ccc");
        Files.writeString(folder.resolve("d.txt"), "dddd");
        BlockingQueue<FileDialog> dialogs = new LinkedBlockingQueue<>();
        try (Browser browser = runtime().newBrowser(INPUTS).view(new SizedView(300, 100))
                .onFileDialog(dialogs::add).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);

            browser.click(20, 15);
            FileDialog one = dialogs.poll(20, TimeUnit.SECONDS);
            assertEquals(FileDialog.Mode.OPEN, one.mode());
            assertEquals(List.of(".txt", "image/*"),
                    one.acceptedTypes().stream().map(FileDialog.AcceptedType::filter).toList());
            assertEquals(List.of(".txt"), one.acceptedTypes().get(0).extensions());
            // As CEF asks: a MIME type's extensions are not known yet, and are the library's to give.
            assertEquals(List.of(), one.acceptedTypes().get(1).extensions());
            assertEquals(List.of(".txt"), one.acceptedTypes().get(0).fileExtensions());
            assertEquals(true, one.acceptedTypes().get(1).fileExtensions().contains(".png"));
            assertThrows(IllegalArgumentException.class, () -> one.select(List.of(a, b)));
            // What the mode cannot choose is refused by name, and the dialog still waits.
            Path missing = files.resolve("missing.txt");
            Map<Path, String> refused = Map.of(missing, "no such file",
                    files.resolve("folder"), "a folder, not a file");
            refused.forEach((bad, why) -> assertEquals("a dialog of mode OPEN cannot choose "
                    + bad + ": " + why, assertThrows(IllegalArgumentException.class,
                            () -> one.select(bad)).getMessage()));
            one.select(a);
            assertThrows(IllegalStateException.class, one::cancel);
            assertEquals("\"one:a.txt=3\"", titleOnce(browser, "one:a.txt=3"));

            browser.click(20, 45);
            FileDialog many = dialogs.poll(20, TimeUnit.SECONDS);
            assertEquals(FileDialog.Mode.OPEN_MULTIPLE, many.mode());
            assertEquals(List.of(), many.acceptedTypes());
            many.select(List.of(a, b));
            assertEquals("\"many:a.txt=3,b.txt=5\"", titleOnce(browser, "many:a.txt=3,b.txt=5"));

            browser.click(20, 75);
            FileDialog inFolder = dialogs.poll(20, TimeUnit.SECONDS);
            assertEquals(FileDialog.Mode.OPEN_FOLDER, inFolder.mode());
            assertEquals("a dialog of mode OPEN_FOLDER cannot choose " + a + ": a file, not a folder",
                    assertThrows(IllegalArgumentException.class, () -> inFolder.select(a))
                            .getMessage());
            inFolder.select(files.resolve("folder"));
            assertEquals("\"folder:folder/c.txt=3,folder/inner/d.txt=4\"",
                    titleOnce(browser, "folder:folder/c.txt=3,folder/inner/d.txt=4"));
        }
    }

    @Test
    void aDialogCancelledFailingOrUnhandledLeavesTheInputAsItWas(@TempDir Path chosen)
            throws Exception {
        Path a = Files.writeString(chosen.resolve("a.txt"), "one");
        BlockingQueue<FileDialog> dialogs = new LinkedBlockingQueue<>();
        try (Browser browser = runtime().newBrowser(INPUTS).view(new SizedView(300, 100))
                .onFileDialog(dialogs::add).open()) {
            browser.firstLoad().get(20, TimeUnit.SECONDS);
            browser.click(20, 15);
            dialogs.poll(20, TimeUnit.SECONDS).select(a);
            titleOnce(browser, "one:a.txt=3");
            for (FileDialogHandler handler : List.<FileDialogHandler>of(FileDialog::cancel,
                    dialog -> {
                        throw new IllegalStateException("no answer here");
                    })) {
                browser.onFileDialog(handler);
                browser.evaluate("document.title = 'waiting'").get(20, TimeUnit.SECONDS);
                browser.click(20, 15);
                assertEquals("\"one:cancelled\"", titleOnce(browser, "one:cancelled"));
                assertEquals("1", browser.evaluate("one.files.length").get(20, TimeUnit.SECONDS));
            }
            // Left waiting when its handler goes, a dialog is cancelled and takes no answer.
            browser.onFileDialog(dialogs::add);
            browser.evaluate("document.title = 'waiting'").get(20, TimeUnit.SECONDS);
            browser.click(20, 15);
            FileDialog left = dialogs.poll(20, TimeUnit.SECONDS);
            browser.onFileDialog(null);
            assertEquals("\"one:cancelled\"", titleOnce(browser, "one:cancelled"));
            assertThrows(IllegalStateException.class, () -> left.select(a));

            // Without a handler the library cancels: CEF would open its own
            // chooser, owned by no window (the stand-in's leaves the input waiting).
            browser.evaluate("document.title = 'waiting'").get(20, TimeUnit.SECONDS);
            browser.click(20, 45);
            assertEquals("\"many:cancelled\"", titleOnce(browser, "many:cancelled"));
        }
    }
}
