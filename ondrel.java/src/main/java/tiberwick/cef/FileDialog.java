package tiberwick.cef;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.Optional;

/**
 * A file dialog the browser asks for: its mode, the types it accepts and its
 * default file. Answered once, from any thread; the page sees exactly the
 * files chosen, and the page waits meanwhile.
 */
public final class FileDialog {
    /** What the dialog chooses. */
    public enum Mode {
        /** One existing file. */
        OPEN("open"),
        /** One or more existing files. */
        OPEN_MULTIPLE("open-multiple"),
        /** One folder: a page's input then gets every file in it. */
        OPEN_FOLDER("open-folder"),
        /** Where a file goes, which need not exist. */
        SAVE("save");

        private final String wireName;

        Mode(String wireName) {
            this.wireName = wireName;
        }

        static Mode named(String name) {
            for (Mode mode : values()) {
                if (mode.wireName.equals(name)) {
                    return mode;
                }
            }
            throw new IllegalArgumentException("no file dialog mode " + name);
        }
    }

    /**
     * A type the dialog accepts.
     *
     * @param filter as the page gave it: a MIME type ({@code "image/*"}) or
     *        an extension ({@code ".txt"})
     * @param extensions what CEF gives for it: for a MIME type, nothing or the
     *        type itself, as CEF asks before it knows the type's extensions;
     *        use {@link #fileExtensions()} to filter files by
     * @param description what to call them, such as "Image Files"; may be empty
     */
    public record AcceptedType(String filter, List<String> extensions, String description) {
        /**
         * A type, checked.
         *
         * @param filter the filter
         * @param extensions its extensions
         * @param description its description
         */
        public AcceptedType {
            Objects.requireNonNull(filter, "filter");
            extensions = List.copyOf(extensions);
            Objects.requireNonNull(description, "description");
        }

        /**
         * The file extensions a chooser can filter by, with their dots: those
         * of {@link #extensions()} that are extensions, else, for a MIME
         * type, its usual ones ({@code "image/png"}: ".png").
         *
         * @return the extensions; empty when none is known, when the chooser
         *         should show every file for this type
         */
        public List<String> fileExtensions() {
            List<String> given = extensions.stream()
                    .flatMap(e -> java.util.Arrays.stream(e.split(";")))
                    .map(String::trim).filter(e -> e.startsWith(".") && e.length() > 1).toList();
            if (!given.isEmpty()) {
                return given;
            }
            return filter.startsWith(".") && filter.length() > 1 ? List.of(filter)
                    : MimeExtensions.of(filter);
        }
    }

    /** How the answer goes to the natives: the paths, none to cancel; why not, or null. */
    interface Reply {
        String reply(long dialogId, String[] paths);
    }

    private final long dialogId;
    private final Mode mode;
    private final String title;
    private final String defaultPath;
    private final List<AcceptedType> acceptedTypes;
    private final Reply reply;
    private final OnceOnly answer = new OnceOnly("the file dialog");

    FileDialog(long dialogId, Mode mode, String title, String defaultPath,
            List<AcceptedType> acceptedTypes, Reply reply) {
        this.dialogId = dialogId;
        this.mode = mode;
        this.title = title;
        this.defaultPath = defaultPath;
        this.acceptedTypes = List.copyOf(acceptedTypes);
        this.reply = reply;
    }

    /** Reads the natives' lines of accepted types: filter, tab, extensions, tab, description. */
    static List<AcceptedType> typesOf(String lines) {
        List<AcceptedType> types = new ArrayList<>();
        for (String line : lines.split("\n")) {
            if (line.isEmpty()) {
                continue;
            }
            String[] f = line.split("\t", -1);
            List<String> extensions = new ArrayList<>();
            for (String extension : (f.length > 1 ? f[1] : "").split(";")) {
                if (!extension.isEmpty()) {
                    extensions.add(extension);
                }
            }
            types.add(new AcceptedType(f[0], extensions, f.length > 2 ? f[2] : ""));
        }
        return types;
    }

    /** @return what it chooses */
    public Mode mode() {
        return mode;
    }

    /** @return the dialog's title; empty for the toolkit's own */
    public String title() {
        return title;
    }

    /** @return the file it starts on, such as a download's suggested one */
    public Optional<Path> defaultPath() {
        return defaultPath.isEmpty() ? Optional.empty() : Optional.of(Path.of(defaultPath));
    }

    /** @return the types it accepts; empty for any */
    public List<AcceptedType> acceptedTypes() {
        return acceptedTypes;
    }

    /**
     * Chooses {@code files}: one, or for {@link Mode#OPEN_MULTIPLE} one or more.
     *
     * The files must be what the mode chooses: existing files to open, an
     * existing folder for {@link Mode#OPEN_FOLDER}, and for {@link Mode#SAVE}
     * a path in an existing folder that is no folder itself. A bad one is
     * refused, named, and the dialog keeps waiting for an answer.
     *
     * @param files the files (or folder); made absolute
     * @throws IllegalArgumentException when there are none, more than the mode
     *         takes, or one is not what the mode chooses
     * @throws IllegalStateException when it was answered already, or no longer
     *         waits (its browser closed, or its handler was taken away)
     */
    public void select(List<Path> files) {
        Objects.requireNonNull(files, "files");
        if (files.isEmpty()) {
            throw new IllegalArgumentException("choose at least one file, or cancel()");
        }
        if (files.size() > 1 && mode != Mode.OPEN_MULTIPLE) {
            throw new IllegalArgumentException("a dialog of mode " + mode + " takes one file");
        }
        String[] paths = new String[files.size()];
        for (int i = 0; i < paths.length; i++) {
            Path file = Objects.requireNonNull(files.get(i), "a file");
            paths[i] = DownloadRequest.pathOf(file);
            checkChoosable(Path.of(paths[i]));
        }
        send(paths);
    }

    /** The page would get nothing, or an error, for a path the mode cannot choose. */
    private void checkChoosable(Path path) {
        String why = switch (mode) {
            case OPEN, OPEN_MULTIPLE -> Files.isRegularFile(path) ? null
                    : Files.isDirectory(path) ? "a folder, not a file" : "no such file";
            case OPEN_FOLDER -> Files.isDirectory(path) ? null
                    : Files.exists(path) ? "a file, not a folder" : "no such folder";
            case SAVE -> Files.isDirectory(path) ? "a folder, not a file"
                    : path.getParent() == null || !Files.isDirectory(path.getParent())
                    ? "its folder does not exist" : null;
        };
        if (why != null) {
            throw new IllegalArgumentException("a dialog of mode " + mode + " cannot choose "
                    + path + ": " + why);
        }
    }

    /**
     * Chooses {@code file}.
     *
     * @param file the file (or folder); made absolute
     * @throws IllegalArgumentException when it is not what the mode chooses,
     *         as {@link #select(List)} says
     * @throws IllegalStateException when it was answered already, or no longer waits
     */
    public void select(Path file) {
        select(List.of(Objects.requireNonNull(file, "file")));
    }

    /**
     * Closes it with nothing chosen: a page's input keeps what it had.
     *
     * @throws IllegalStateException when it was answered already, or no longer waits
     */
    public void cancel() {
        send(new String[0]);
    }

    /** Cancels unless answered; for a handler that failed. */
    void cancelUnlessAnswered() {
        if (answer.first()) {
            reply.reply(dialogId, new String[0]);
        }
    }

    private void send(String[] paths) {
        answer.take();
        String why = reply.reply(dialogId, paths);
        if (why != null) {
            throw new IllegalStateException(why);
        }
    }

    @Override
    public String toString() {
        return "FileDialog[" + mode + " " + acceptedTypes + "]";
    }
}
