package tiberwick.cef;

import java.util.ArrayList;
import java.util.List;
import java.util.Objects;
import java.util.Optional;

/**
 * A page's context menu: where it was asked for, on what (a link, an image,
 * a selection, an editable field), what may be edited there, and the items
 * CEF made for it. Answered once, from any thread: a command CEF carries
 * out, or none. A command of the program's own ("Copy link address") is the
 * program's to carry out; it then closes the menu with {@link #cancel()}.
 */
public final class ContextMenu {
    /** What kind of media it was asked for on. */
    public enum MediaType {
        /** No media. */
        NONE,
        /** An image. */
        IMAGE,
        /** A video. */
        VIDEO,
        /** An audio element. */
        AUDIO,
        /** A canvas. */
        CANVAS,
        /** A file. */
        FILE,
        /** A plugin. */
        PLUGIN;

        static MediaType of(int code) {
            return code >= 0 && code < values().length ? values()[code] : NONE;
        }
    }

    /**
     * One of CEF's items.
     *
     * @param commandId what it runs: one of CEF's ({@link MenuCommand}) or
     *        the page's; -1 for a separator
     * @param kind its kind
     * @param label its text, with "&amp;" before the letter of its mnemonic
     * @param enabled whether it may be chosen
     * @param checked for a check or radio item, whether it is checked
     */
    public record Item(int commandId, Kind kind, String label, boolean enabled, boolean checked) {
        /** An item's kind. */
        public enum Kind {
            /** Runs its command. */
            COMMAND,
            /** Checked or not. */
            CHECK,
            /** One of a group, checked or not. */
            RADIO,
            /** A line between items. */
            SEPARATOR,
            /** Opens a menu of its own. */
            SUBMENU
        }

        /**
         * An item, checked.
         *
         * @param commandId its command
         * @param kind its kind; not null
         * @param label its text; not null
         * @param enabled whether it may be chosen
         * @param checked whether it is checked
         */
        public Item {
            Objects.requireNonNull(kind, "kind");
            Objects.requireNonNull(label, "label");
        }

        /** @return the command it runs, when it is one of CEF's own */
        public Optional<MenuCommand> command() {
            return MenuCommand.of(commandId);
        }
    }

    /**
     * What a browser's own menu offers, as the views show it: CEF's commands
     * and two of the view's own for links.
     */
    public enum Choice {
        /** The page before. */
        BACK("Back", MenuCommand.BACK),
        /** The page after. */
        FORWARD("Forward", MenuCommand.FORWARD),
        /** The page again. */
        RELOAD("Reload", MenuCommand.RELOAD),
        /** The selection to the clipboard, out of the field. */
        CUT("Cut", MenuCommand.CUT),
        /** The selection to the clipboard. */
        COPY("Copy", MenuCommand.COPY),
        /** The clipboard into the field. */
        PASTE("Paste", MenuCommand.PASTE),
        /** All of the field selected. */
        SELECT_ALL("Select all", MenuCommand.SELECT_ALL),
        /** The link's page in this browser: the view's own, with {@link ContextMenu#cancel()}. */
        OPEN_LINK("Open link", null),
        /** The link's address to the clipboard: the view's own, with {@link ContextMenu#cancel()}. */
        COPY_LINK_ADDRESS("Copy link address", null);

        private final String label;
        private final MenuCommand command;

        Choice(String label, MenuCommand command) {
            this.label = label;
            this.command = command;
        }

        /** @return its text, in English */
        public String label() {
            return label;
        }

        /** @return the command of CEF's that carries it out; empty for the view's own */
        public Optional<MenuCommand> command() {
            return Optional.ofNullable(command);
        }
    }

    /** How the answer goes to the natives: a command, -1 for none. */
    interface Reply {
        boolean reply(long menuId, int commandId);
    }

    // CEF's flags (cef_context_menu_type_flags_t, cef_context_menu_edit_state_flags_t).
    private static final int LINK = 1 << 2;
    private static final int SELECTION = 1 << 4;
    private static final int EDITABLE = 1 << 5;
    private static final int CAN_UNDO = 1;
    private static final int CAN_REDO = 1 << 1;
    private static final int CAN_CUT = 1 << 2;
    private static final int CAN_COPY = 1 << 3;
    private static final int CAN_PASTE = 1 << 4;
    private static final int CAN_DELETE = 1 << 5;
    private static final int CAN_SELECT_ALL = 1 << 6;

    private final long menuId;
    private final int x;
    private final int y;
    private final int typeFlags;
    private final MediaType mediaType;
    private final int editFlags;
    private final String linkUrl;
    private final String sourceUrl;
    private final String pageUrl;
    private final String frameUrl;
    private final String titleText;
    private final String selectionText;
    private final List<Item> items;
    private final Reply reply;
    private final OnceOnly answer = new OnceOnly("the context menu");

    ContextMenu(long menuId, int x, int y, int typeFlags, int mediaType, int editFlags,
            String linkUrl, String sourceUrl, String pageUrl, String frameUrl, String titleText,
            String selectionText, List<Item> items, Reply reply) {
        this.menuId = menuId;
        this.x = x;
        this.y = y;
        this.typeFlags = typeFlags;
        this.mediaType = MediaType.of(mediaType);
        this.editFlags = editFlags;
        this.linkUrl = linkUrl;
        this.sourceUrl = sourceUrl;
        this.pageUrl = pageUrl;
        this.frameUrl = frameUrl;
        this.titleText = titleText;
        this.selectionText = selectionText;
        this.items = List.copyOf(items);
        this.reply = reply;
    }

    /** Reads the natives' lines of items: commandId,kind,enabled,checked,label. */
    static List<Item> itemsOf(String lines) {
        List<Item> items = new ArrayList<>();
        for (String line : lines.split("\n")) {
            String[] f = line.split(",", 5);
            if (f.length < 5) {
                continue;
            }
            items.add(new Item(Integer.parseInt(f[0]),
                    Item.Kind.valueOf(f[1].toUpperCase(java.util.Locale.ROOT)), f[4],
                    f[2].equals("t"), f[3].equals("t")));
        }
        return items;
    }

    /** @return where it was asked for, in the view's coordinates */
    public int x() {
        return x;
    }

    /** @return where it was asked for, in the view's coordinates */
    public int y() {
        return y;
    }

    /** @return whether it was asked for on a link */
    public boolean isLink() {
        return (typeFlags & LINK) != 0;
    }

    /** @return the link's address, empty when it is on none */
    public String linkUrl() {
        return linkUrl;
    }

    /** @return the media it was asked for on */
    public MediaType mediaType() {
        return mediaType;
    }

    /** @return an image's, video's or audio's own address; empty for none */
    public String sourceUrl() {
        return sourceUrl;
    }

    /** @return the page's address */
    public String pageUrl() {
        return pageUrl;
    }

    /** @return the address of the frame it was asked for in, empty for the page itself */
    public String frameUrl() {
        return frameUrl;
    }

    /** @return the element's title, or an image's alternative text */
    public String titleText() {
        return titleText;
    }

    /** @return whether text is selected */
    public boolean hasSelection() {
        return (typeFlags & SELECTION) != 0;
    }

    /** @return the selected text; empty for none */
    public String selectionText() {
        return selectionText;
    }

    /** @return whether it was asked for in a field the user can edit */
    public boolean isEditable() {
        return (typeFlags & EDITABLE) != 0;
    }

    /** @return whether {@link MenuCommand#UNDO} would undo something */
    public boolean canUndo() {
        return (editFlags & CAN_UNDO) != 0;
    }

    /** @return whether {@link MenuCommand#REDO} would redo something */
    public boolean canRedo() {
        return (editFlags & CAN_REDO) != 0;
    }

    /** @return whether {@link MenuCommand#CUT} would cut the selection */
    public boolean canCut() {
        return (editFlags & CAN_CUT) != 0;
    }

    /** @return whether {@link MenuCommand#COPY} would copy the selection */
    public boolean canCopy() {
        return (editFlags & CAN_COPY) != 0;
    }

    /** @return whether {@link MenuCommand#PASTE} may paste here */
    public boolean canPaste() {
        return (editFlags & CAN_PASTE) != 0;
    }

    /** @return whether {@link MenuCommand#DELETE} would delete the selection */
    public boolean canDelete() {
        return (editFlags & CAN_DELETE) != 0;
    }

    /** @return whether {@link MenuCommand#SELECT_ALL} may select */
    public boolean canSelectAll() {
        return (editFlags & CAN_SELECT_ALL) != 0;
    }

    /**
     * What a browser's own menu shows for it, in groups to keep apart with
     * separators: for a link, Open link and Copy link address; in a field,
     * Cut, Copy, Paste, then Select all; for a selection, Copy; else Back,
     * Forward and Reload.
     *
     * @return the groups, in order
     */
    public List<List<Choice>> choices() {
        List<List<Choice>> groups = new ArrayList<>();
        if (isLink()) {
            groups.add(List.of(Choice.OPEN_LINK, Choice.COPY_LINK_ADDRESS));
        }
        if (isEditable()) {
            groups.add(List.of(Choice.CUT, Choice.COPY, Choice.PASTE));
            groups.add(List.of(Choice.SELECT_ALL));
        } else if (hasSelection()) {
            groups.add(List.of(Choice.COPY));
        } else if (!isLink()) {
            groups.add(List.of(Choice.BACK, Choice.FORWARD, Choice.RELOAD));
        }
        return groups;
    }

    /**
     * @param choice one of {@link #choices()}
     * @return whether it may be chosen now
     */
    public boolean isEnabled(Choice choice) {
        return switch (choice) {
            case BACK, FORWARD -> items.stream().anyMatch(
                    item -> item.commandId() == choice.command().get().id() && item.enabled());
            case CUT -> canCut();
            case COPY -> canCopy();
            case PASTE -> canPaste();
            case SELECT_ALL -> canSelectAll();
            case RELOAD -> true;
            case OPEN_LINK, COPY_LINK_ADDRESS -> isLink();
        };
    }

    /** @return CEF's items for it, in order */
    public List<Item> items() {
        return items;
    }

    /**
     * Closes the menu and has CEF carry out {@code command}.
     *
     * @param command the command, whether or not it is one of the items
     * @throws IllegalStateException when it was answered already
     */
    public void run(MenuCommand command) {
        run(Objects.requireNonNull(command, "command").id());
    }

    /**
     * Closes the menu and has CEF carry out {@code commandId} (one of the
     * items', such as a command of the page's own).
     *
     * @param commandId CEF's number of the command, from 0
     * @throws IllegalArgumentException when it is below 0
     * @throws IllegalStateException when it was answered already
     */
    public void run(int commandId) {
        if (commandId < 0) {
            throw new IllegalArgumentException("commandId must be 0 or more: " + commandId);
        }
        answer.take();
        reply.reply(menuId, commandId);
    }

    /**
     * Closes the menu with nothing done.
     *
     * @throws IllegalStateException when it was answered already
     */
    public void cancel() {
        answer.take();
        reply.reply(menuId, -1);
    }

    /** Closes it unless answered; for a handler that failed. */
    void cancelUnlessAnswered() {
        if (answer.first()) {
            reply.reply(menuId, -1);
        }
    }

    @Override
    public String toString() {
        return "ContextMenu[" + x + "," + y + (isLink() ? " link " + linkUrl : "")
                + (isEditable() ? " editable" : "") + (hasSelection() ? " selection" : "")
                + " " + items + "]";
    }
}
