package net.vizuvuduvizudovare.Marivelle;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

// Java half of the host message bridge. The native side calls
// RecieveCppMessage with every outbound envelope; the host calls
// CPPNativeCallHandler with each inbound one, on the thread that drives the game.
//
// The banner: after "loadAdMobBanner" the app answers "returnFromBanner" with
// the banner's height in screen pixels ({"bundleid": "<pixels>"}). From then
// on the game squashes each new scene about its bottom-left corner by that
// height, so the band it frees is along the TOP edge of the game's view: the
// app places its banner there, the full width of the view, anchored to the
// top, and shows it while "showAd" is in force (until "hideAd"). A banner at
// the bottom would cover the scenes' buttons.
public final class AndroidNDKHelper {
    public interface Listener {
        void onMessage(String envelope);
    }

    // "savePhoto": the game has left a complete picture named PHOTO_FILE in its
    // writable directory (the app's files directory on Android). The hook is
    // where the app copies it into the device gallery; on Android the activity
    // sets one that inserts a new MediaStore.Images entry and streams the file
    // into it (off the game's thread, as the copy may be slow).
    public interface PhotoSaver {
        void savePhoto(String pictureName);
    }

    public static final String PHOTO_FILE = "GalleryImageName.png";

    private static final Pattern NAME = Pattern.compile("^\\{\"calling_method_name\":\"([^\"\\\\]*)\"");

    private static volatile Listener listener;
    private static volatile PhotoSaver photoSaver;

    private AndroidNDKHelper() {}

    public static void setListener(Listener l) {
        listener = l;
    }

    public static void setPhotoSaver(PhotoSaver s) {
        photoSaver = s;
    }

    // The message name of an outbound envelope; null when it has none.
    public static String messageName(String envelope) {
        Matcher m = NAME.matcher(envelope);
        return m.find() ? m.group(1) : null;
    }

    // Name and signature are what the native side looks up; keep both.
    // Every envelope goes to the listener; the messages the app itself acts
    // on are dispatched to their hooks after it.
    public static void RecieveCppMessage(String envelope) {
        Listener l = listener;
        if (l != null) l.onMessage(envelope);
        if ("savePhoto".equals(messageName(envelope))) {
            PhotoSaver s = photoSaver;
            if (s != null) s.savePhoto(PHOTO_FILE);
        }
    }

    public static native void CPPNativeCallHandler(String envelope);

    // The device's language, once at launch, before the game starts, on the
    // thread that will drive it: a BCP 47 tag such as "es-ES"
    // (Locale.getDefault().toLanguageTag()). The game speaks it, or English
    // when it has none of it (see README.md beside this file).
    public static native void nativeSetLanguage(String languageTag);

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
