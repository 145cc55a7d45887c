package tiberwick.cef;

import java.util.EnumSet;
import java.util.Set;

/**
 * A page asks to use something ({@link Permission}): decided once, from any
 * thread, now or later, for all it asks at once. The page waits meanwhile.
 * A decision about a camera, microphone or screen holds for that one
 * request; one about anything else, as a user's in a browser, holds for the
 * origin while the runtime runs: its later requests get the same answer
 * without asking. The browser may take the request away before it is
 * decided (a navigation leaves the page that asked, a prompt and a camera's,
 * microphone's or screen's request alike): {@link #whenDismissed} hears of
 * it, and a decision after that throws. Taking the browser's handler away
 * answers what still waits as the browser does without one: a camera,
 * microphone or screen is refused, a prompt ignored (notifications stay
 * "default", a location fails as denied); a decision after that throws too.
 */
public final class PermissionRequest {
    /** How a decision goes to the natives; false when the request no longer waits. */
    interface Reply {
        boolean reply(long permissionId, boolean grant);
    }

    private final long permissionId;
    private final String origin;
    private final Set<Permission> permissions;
    private final Reply reply;
    private final OneAnswer decision = new OneAnswer("the permission request");

    PermissionRequest(long permissionId, String origin, Set<Permission> permissions, Reply reply) {
        this.permissionId = permissionId;
        this.origin = origin;
        this.permissions = Set.copyOf(permissions);
        this.reply = reply;
    }

    /** Reads the natives' comma-separated names. */
    static Set<Permission> permissionsNamed(String names) {
        Set<Permission> permissions = EnumSet.noneOf(Permission.class);
        for (String name : names.split(",")) {
            if (!name.isEmpty()) {
                permissions.add(Permission.named(name));
            }
        }
        return permissions;
    }

    /** @return the origin of the page (or frame) that asks, as Chromium tells it: "https://example.com/" */
    public String origin() {
        return origin;
    }

    /** @return what it asks for */
    public Set<Permission> permissions() {
        return permissions;
    }

    /**
     * Lets the page use what it asked for.
     *
     * @throws IllegalStateException when it was decided already, or no
     *         longer waits (the browser took it away, or closed, or the
     *         browser's permission handler was taken away meanwhile)
     */
    public void grant() {
        decide(true);
    }

    /**
     * Refuses it: the page sees what a user's refusal gives it.
     *
     * @throws IllegalStateException when it was decided already, or no
     *         longer waits (the browser took it away, or closed, or the
     *         browser's permission handler was taken away meanwhile)
     */
    public void deny() {
        decide(false);
    }

    /**
     * Runs {@code action} once the browser takes this request away before it
     * was decided, or at once when it has; never when it was decided first.
     * A program that asks its user closes its question with it. The action
     * runs on the thread that tells the browser's listener, or on the
     * caller's.
     *
     * @param action what to do when the request went
     * @throws NullPointerException when {@code action} is null
     */
    public void whenDismissed(Runnable action) {
        decision.whenDismissed(action);
    }

    /**
     * Whether the browser took this request away before it was decided.
     *
     * @return true once it did
     */
    public boolean dismissed() {
        return decision.dismissed();
    }

    /** The browser took it away: decisions throw from now on. */
    void dismiss() {
        decision.dismiss();
    }

    /** Denies unless decided; for a handler that failed. */
    void denyUnlessDecided() {
        if (decision.first()) {
            reply.reply(permissionId, false);
        }
    }

    private void decide(boolean grant) {
        decision.take();
        if (!reply.reply(permissionId, grant)) {
            throw decision.noLongerWaits();
        }
    }

    @Override
    public String toString() {
        return "PermissionRequest[" + origin + " " + permissions + "]";
    }
}
