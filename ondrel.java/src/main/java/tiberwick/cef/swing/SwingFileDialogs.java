package tiberwick.cef.swing;

import java.awt.Component;
import java.io.File;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import javax.swing.JFileChooser;
import javax.swing.SwingUtilities;
import javax.swing.filechooser.FileNameExtensionFilter;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.FileDialog;
import tiberwick.cef.FileDialogHandler;

/**
 * A browser's file dialogs as Swing's file chooser. The answers leave the
 * event thread, on the panel's input.
 */
final class SwingFileDialogs implements FileDialogHandler {
    private static final System.Logger LOG = System.getLogger("tiberwick.cef");

    private final Component parent;
    private final BrowserInput input;

    SwingFileDialogs(Component parent, BrowserInput input) {
        this.parent = parent;
        this.input = input;
    }

    @Override
    public void onFileDialog(FileDialog dialog) {
        SwingUtilities.invokeLater(() -> {
            try {
                show(dialog);
            } catch (RuntimeException e) {
                // The page must not wait for a dialog that never showed.
                LOG.log(System.Logger.Level.WARNING, "the file dialog could not be shown", e);
                input.send(b -> {
                    try {
                        dialog.cancel();
                    } catch (IllegalStateException answered) {
                        // Answered before it failed.
                    }
                });
            }
        });
    }

    /** The chooser for {@code dialog}: its mode, title, filters and default file. */
    static JFileChooser chooserFor(FileDialog dialog) {
        JFileChooser chooser = new JFileChooser();
        if (!dialog.title().isEmpty()) {
            chooser.setDialogTitle(dialog.title());
        }
        chooser.setMultiSelectionEnabled(dialog.mode() == FileDialog.Mode.OPEN_MULTIPLE);
        if (dialog.mode() == FileDialog.Mode.OPEN_FOLDER) {
            chooser.setFileSelectionMode(JFileChooser.DIRECTORIES_ONLY);
        }
        dialog.defaultPath().ifPresent(path -> {
            File file = path.toFile();
            if (dialog.mode() == FileDialog.Mode.SAVE) {
                chooser.setSelectedFile(file);
            } else {
                chooser.setCurrentDirectory(file.isDirectory() ? file : file.getParentFile());
            }
        });
        for (FileDialog.AcceptedType type : dialog.acceptedTypes()) {
            List<String> known = type.fileExtensions();
            String[] extensions = known.stream().map(e -> e.substring(1)).toArray(String[]::new);
            if (extensions.length > 0) {
                String name = type.description().isEmpty()
                        ? type.filter() + " (" + String.join(", ", known) + ")"
                        : type.description();
                chooser.addChoosableFileFilter(new FileNameExtensionFilter(name, extensions));
            }
        }
        if (chooser.getChoosableFileFilters().length > 1) {
            chooser.setFileFilter(chooser.getChoosableFileFilters()[1]);
        }
        return chooser;
    }

    private void show(FileDialog dialog) {
        JFileChooser chooser = chooserFor(dialog);
        int answer = dialog.mode() == FileDialog.Mode.SAVE ? chooser.showSaveDialog(parent)
                : chooser.showOpenDialog(parent);
        if (answer != JFileChooser.APPROVE_OPTION) {
            input.send(b -> dialog.cancel());
            return;
        }
        // A name typed rather than picked leaves only the one selected file.
        File[] many = chooser.isMultiSelectionEnabled() ? chooser.getSelectedFiles() : new File[0];
        List<File> chosen = many.length > 0 ? Arrays.asList(many)
                : chooser.getSelectedFile() == null ? List.of() : List.of(chooser.getSelectedFile());
        List<Path> files = chosen.stream().map(File::toPath).map(Path::toAbsolutePath).toList();
        input.send(b -> {
            if (files.isEmpty()) {
                dialog.cancel();
            } else {
                dialog.select(files);
            }
        });
    }
}
