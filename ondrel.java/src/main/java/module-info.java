/**
 * ondrel's Java library: Chromium's pages in a Java program, through CEF in
 * windowless mode. Start from {@link tiberwick.cef.CefRuntime}; the Swing
 * view is {@link tiberwick.cef.swing.BrowserPanel}, the JavaFX one
 * {@link tiberwick.cef.fx.BrowserView}. JavaFX is needed only by a program
 * that uses its view, and such a program requires both javafx.graphics and
 * javafx.controls (which shows the page's dialogs). The JNI library's
 * classes are not part of the API.
 */
module tiberwick.cef {
    requires transitive java.desktop;
    requires static javafx.graphics;
    requires static javafx.controls;

    exports tiberwick.cef;
    exports tiberwick.cef.swing;
    exports tiberwick.cef.fx;
}
