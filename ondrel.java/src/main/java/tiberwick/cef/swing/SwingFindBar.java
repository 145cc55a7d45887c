package tiberwick.cef.swing;

import java.awt.FlowLayout;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JCheckBox;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JTextField;
import javax.swing.SwingUtilities;
import javax.swing.event.DocumentEvent;
import javax.swing.event.DocumentListener;
import tiberwick.cef.BrowserInput;
import tiberwick.cef.FindResult;

/**
 * The panel's find bar: what it types is found in the page as it types;
 * Enter finds the next match, Shift+Enter the one before, Escape closes it.
 * Its calls leave the event thread on the panel's input.
 */
final class SwingFindBar extends JPanel {
    private static final long serialVersionUID = 1L;

    private final transient BrowserInput input;
    private final transient Runnable closed;
    final JTextField text = new JTextField(16);
    final JCheckBox matchCase = new JCheckBox("Match case");
    final JLabel status = new JLabel(" ");

    /** {@code closed} runs on the event thread once the bar is closed. */
    SwingFindBar(BrowserInput input, Runnable closed) {
        super(new FlowLayout(FlowLayout.LEFT, 4, 2));
        this.input = input;
        this.closed = closed;
        setBorder(BorderFactory.createEtchedBorder());
        JButton previous = new JButton("Previous");
        JButton next = new JButton("Next");
        JButton close = new JButton("Close");
        add(text);
        add(previous);
        add(next);
        add(matchCase);
        add(status);
        add(close);
        setVisible(false);
        text.getDocument().addDocumentListener(new DocumentListener() {
            @Override
            public void insertUpdate(DocumentEvent e) {
                find(true, false);
            }

            @Override
            public void removeUpdate(DocumentEvent e) {
                find(true, false);
            }

            @Override
            public void changedUpdate(DocumentEvent e) {
            }
        });
        text.addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_ENTER) {
                    find(!e.isShiftDown(), true);
                } else if (e.getKeyCode() == KeyEvent.VK_ESCAPE) {
                    close();
                }
            }
        });
        previous.addActionListener(e -> find(false, true));
        next.addActionListener(e -> find(true, true));
        matchCase.addActionListener(e -> find(true, false));
        close.addActionListener(e -> close());
    }

    /** Shows the bar with its text selected, ready to type. */
    void open() {
        setVisible(true);
        getParent().revalidate();
        text.selectAll();
        text.requestFocusInWindow();
    }

    void close() {
        if (!isVisible()) {
            return;
        }
        setVisible(false);
        status.setText(" ");
        // As a browser's find bar: the active match stays selected.
        input.send(b -> b.stopFinding(false));
        closed.run();
    }

    private void find(boolean forward, boolean findNext) {
        String searched = text.getText();
        boolean exact = matchCase.isSelected();
        if (searched.isEmpty()) {
            status.setText(" ");
            input.send(b -> b.stopFinding(true));
            return;
        }
        input.send(b -> b.find(searched, forward, exact, findNext)
                .thenAccept(found -> SwingUtilities.invokeLater(() -> show(searched, found))));
    }

    private void show(String searched, FindResult found) {
        if (!searched.equals(text.getText())) {
            return;  // A later find tells its own.
        }
        status.setText(found.count() == 0 ? "No matches"
                : found.activeMatch() + " of " + found.count());
    }
}
