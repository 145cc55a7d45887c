package tiberwick.cef;

/**
 * A program that makes a frames folder, prints it, and holds it until its
 * standard input ends.
 */
public final class FolderHolder {
    private FolderHolder() {
    }

    public static void main(String[] args) throws Exception {
        System.out.println(Folders.framesDir());
        System.out.flush();
        System.in.readAllBytes();
    }
}
