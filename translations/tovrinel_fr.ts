<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>DisplayTexts</name>
    <message>
        <source>Now</source>
        <extracomment>The calendar tab&apos;s second line: this word, then two spaces and the time of day.</extracomment>
        <translation>Maintenant</translation>
    </message>
    <message>
        <source>CPU</source>
        <extracomment>Processor load: the title of the system tab&apos;s first card, and the label of its figure. Keep it to a few letters.</extracomment>
        <translation>CPU</translation>
    </message>
    <message>
        <source>RAM</source>
        <extracomment>Memory in use: the title of the system tab&apos;s second card, and the label of its figure. Keep it to a few letters.</extracomment>
        <translation>RAM</translation>
    </message>
    <message>
        <source>Battery</source>
        <extracomment>The battery&apos;s charge: the title of the system tab&apos;s third card, and the label of its figure. One short word.</extracomment>
        <translation>Batterie</translation>
    </message>
</context>
<context>
    <name>NotchView</name>
    <message>
        <source>Music</source>
        <extracomment>Tab title: what the media player plays, with its transport buttons.</extracomment>
        <translation>Musique</translation>
    </message>
    <message>
        <source>System</source>
        <extracomment>Tab title: processor, memory and battery.</extracomment>
        <translation>Système</translation>
    </message>
    <message>
        <source>Calendar</source>
        <extracomment>Tab title: today&apos;s date and the time.</extracomment>
        <translation>Agenda</translation>
    </message>
    <message>
        <source>Apps</source>
        <extracomment>Tab title: the running applications.</extracomment>
        <translation>Apps</translation>
    </message>
    <message>
        <source>No media playing</source>
        <extracomment>The music tab&apos;s first line when no player has a track.</extracomment>
        <translation>Aucune lecture en cours</translation>
    </message>
    <message>
        <source>Play Apple Music</source>
        <extracomment>The music tab&apos;s second line when no player has a track: a hint to start playing something in the desktop&apos;s music player (it is not a button and does nothing when clicked). &quot;Apple Music&quot; is the name of that player and stays as it is.</extracomment>
        <translation>Lancez Apple Music</translation>
    </message>
    <message>
        <source>Connect Calendar later for events</source>
        <extracomment>The calendar tab&apos;s note under the date and time: no calendar is connected yet; one may be in a later version. It wraps onto a second line when it must.</extracomment>
        <translation>Connectez plus tard un agenda pour vos événements</translation>
    </message>
    <message>
        <source>No apps</source>
        <extracomment>The apps tab when no application runs.</extracomment>
        <translation>Aucune app</translation>
    </message>
    <message>
        <source>Quit Tovrinel</source>
        <extracomment>The one item of the island&apos;s context menu; it ends the program.</extracomment>
        <translation>Quitter Tovrinel</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <extracomment>What a screen reader says the island shows: the track&apos;s title and artist.</extracomment>
        <translation>%1 par %2</translation>
    </message>
    <message>
        <source>Close</source>
        <extracomment>A screen reader&apos;s action on the open island: closes it, as the pointer leaving it does.</extracomment>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Open</source>
        <extracomment>A screen reader&apos;s action on the island: opens it, as the pointer over it does.</extracomment>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>Show menu</source>
        <extracomment>A screen reader&apos;s action on the island: opens its context menu.</extracomment>
        <translation>Afficher le menu</translation>
    </message>
    <message>
        <source>Press</source>
        <extracomment>A screen reader&apos;s action on a button: what a click on it does.</extracomment>
        <translation>Appuyer</translation>
    </message>
    <message>
        <source>Select</source>
        <extracomment>A screen reader&apos;s action on a tab: shows that tab.</extracomment>
        <translation>Sélectionner</translation>
    </message>
    <message>
        <source>Pause</source>
        <extracomment>A screen reader&apos;s name of the music tab&apos;s middle button while the track plays.</extracomment>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <extracomment>A screen reader&apos;s name of the music tab&apos;s middle button while nothing plays.</extracomment>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Previous track</source>
        <extracomment>A screen reader&apos;s name of the music tab&apos;s first button.</extracomment>
        <translation>Piste précédente</translation>
    </message>
    <message>
        <source>Next track</source>
        <extracomment>A screen reader&apos;s name of the music tab&apos;s last button.</extracomment>
        <translation>Piste suivante</translation>
    </message>
    <message>
        <source>Artwork</source>
        <extracomment>A screen reader&apos;s name of the music tab&apos;s picture: the track&apos;s cover.</extracomment>
        <translation>Pochette</translation>
    </message>
</context>
</TS>
