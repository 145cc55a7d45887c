package tiberwick.cef.fx;

import java.io.File;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import javafx.application.Platform;
import javafx.scene.Node;
import javafx.stage.DirectoryChooser;
import javafx.stage.FileChooser;
import javafx.stage.Window;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.FileDialog;
import tiberwick.cef.FileDialogHandler;

/**
 * A browser's file dialogs as JavaFX's file and folder choosers. The
 * answers leave the application thread, on the view's input.
 */
final class FxFileDialogs implements FileDialogHandler {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    /** Shows a chooser for a dialog; the files chosen, none for a cancel. */
    interface Chooser {
        List<File> choose(FileDialog dialog, Window owner);
    }

    private final Node owner;
    private final BrowserInput input;
    volatile Chooser chooser = FxFileDialogs::showChooser;

    FxFileDialogs(Node owner, BrowserInput input) {
        this.owner = owner;
        this.input = input;
    }

    @Override
    public void onFileDialog(FileDialog dialog) {
        Platform.runLater(() -> {
            List<File> chosen = List.of();
            try {
                Window window = owner.getScene() == null ? null : owner.getScene().getWindow();
                chosen = chooser.choose(dialog, window);
            } catch (RuntimeException e) {
                // The page must not wait for a dialog that never showed.
                LOG.log(System.Logger.Level.WARNING, "the file dialog could not be shown", e);
            }
            List<Path> files = chosen.stream().map(File::toPath).map(Path::toAbsolutePath).toList();
            input.send(b -> {
                if (files.isEmpty()) {
                    dialog.cancel();
                } else {
                    dialog.select(files);
                }
            });
        });
    }

    /** The file chooser for {@code dialog}: its title, filters and default file. */
    static FileChooser fileChooserFor(FileDialog dialog) {
        FileChooser files = new FileChooser();
        if (!dialog.title().isEmpty()) {
            files.setTitle(dialog.title());
        }
        dialog.defaultPath().ifPresent(path -> {
            File file = path.toFile();
            File folder = file.isDirectory() ? file : file.getParentFile();
            if (folder != null && folder.isDirectory()) {
                files.setInitialDirectory(folder);
            }
            if (dialog.mode() == FileDialog.Mode.SAVE && !file.isDirectory()) {
                files.setInitialFileName(file.getName());
            }
        });
        for (FileDialog.AcceptedType type : dialog.acceptedTypes()) {
            List<String> patterns = new ArrayList<>();
            for (String extension : type.fileExtensions()) {
                patterns.add("*" + extension);
            }
            if (!patterns.isEmpty()) {
                String name = type.description().isEmpty()
                        ? type.filter() + " (" + String.join(", ", type.fileExtensions()) + ")"
                        : type.description();
                files.getExtensionFilters().add(new FileChooser.ExtensionFilter(name, patterns));
            }
        }
        if (!files.getExtensionFilters().isEmpty()) {
            files.getExtensionFilters().add(new FileChooser.ExtensionFilter("All files", "*"));
        }
        return files;
    }

    private static List<File> showChooser(FileDialog dialog, Window owner) {
        File one;
        switch (dialog.mode()) {
            case OPEN_MULTIPLE -> {
                List<File> many = fileChooserFor(dialog).showOpenMultipleDialog(owner);
                return many == null ? List.of() : many;
            }
            case OPEN_FOLDER -> {
                DirectoryChooser folders = new DirectoryChooser();
                dialog.defaultPath().map(Path::toFile).filter(File::isDirectory)
                        .ifPresent(folders::setInitialDirectory);
                one = folders.showDialog(owner);
            }
            case SAVE -> one = fileChooserFor(dialog).showSaveDialog(owner);
            default -> one = fileChooserFor(dialog).showOpenDialog(owner);
        }
        return one == null ? List.of() : List.of(one);
    }
}
