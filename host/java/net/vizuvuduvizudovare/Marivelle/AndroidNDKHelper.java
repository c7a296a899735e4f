package net.vizuvuduvizudovare.Marivelle;

// Java half of the host message bridge. The native side calls
// RecieveCppMessage with every outbound envelope; the host calls
// CPPNativeCallHandler with each inbound one, on the thread that drives the game.
public final class AndroidNDKHelper {
    public interface Listener {
        void onMessage(String envelope);
    }

    private static volatile Listener listener;

    private AndroidNDKHelper() {}

    public static void setListener(Listener l) {
        listener = l;
    }

    // Name and signature are what the native side looks up; keep both.
    public static void RecieveCppMessage(String envelope) {
        Listener l = listener;
        if (l != null) l.onMessage(envelope);
    }

    public static native void CPPNativeCallHandler(String envelope);

    // The game on the virtual clock, for the desktop host (libhotel's runner).
    // nativeStart takes the headless driver's options; false when the run cannot start.
    static native boolean nativeStart(String[] args);
    // One script line other than `host`; false when it is not understood.
    static native boolean nativeRunLine(String line);
    static native void nativeFrame();         // one 1/60 s frame
    static native double nativeTime();        // virtual seconds since launch
    static native boolean nativeEnded();      // the game ended its main loop
    static native int nativeFinish();         // exit status; the run is over
}
