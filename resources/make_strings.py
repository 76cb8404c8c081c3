#!/usr/bin/env python3
"""Writes strings.json, the program's string table, from the texts below.

The help texts are kept here line by line, so they are easy to read and edit;
the table stores them joined by '#', the form the Info dialog splits."""
import json
import pathlib

CREDITS = [
    "Kitloom contributors",
    "-" * 11,
    "Report problems through the project's",
    "issue tracker.",
]

MAIN_HELP = [
    "Infos about Kitloom",
    "-" * 62,
    " ",
    "Kitloom let you edit",
    "and swap shirts of the WE 2000 games",
    "patching the binary RAW CD image file",
    "of the game.",
    "So what you have to do is only select the",
    "game and the proper BIN image file, the",
    "team shirt to read and the team shirt to",
    "over-write.",
    "Of course you can insert if you want a",
    "custom team shirt file, and not only from",
    "the SAME game.",
    "In this case you have to select first item in",
    "left ListBox (Custom), the left menu where",
    "you choose team shirt to insert, and this",
    "allows you to insert a customized regular",
    "TEX BIN file.",
    "So you can easily exchange team shirts of",
    "all WE 2000 series games and insert some",
    "new.",
    "However, this editor can be used with ALL",
    "versions of game, you can easily select in",
    "first upper ComboBox menu.",
    " ",
] + CREDITS

COMPOSER_HELP = [
    "Informations about Make New Shirt",
    "-" * 55,
    " ",
    "Kitloom let you to make",
    "a new custom team shirt file, containing",
    "all player shirts, keeper shirts (home and",
    "away), refree shirt and at last mini flags.",
    "With this editor you can mix many",
    "parameters taking them directly from files",
    "of the teams included in CD.",
    "Considering that in WE 2000 u-23 Olympic",
    "teams are about 100 and 40 in WE 2000",
    "J-League, the scrambling combinations are",
    "nearly unlimited.",
    "To use correctly this editor section you",
    "should be nice file manipulator, so if",
    "you think you aren't I suggest to go back in",
    "main menu.",
    "The editor recognize only TEX files who",
    "belongs to those Konami games:",
    "WE 2000 u-23 Olympic,",
    "WE 2000 J-League,",
    "WE 2000 J-League 2nd and",
    "ISSPro Evolution 2.",
    "After specify TEX file to make, you have to",
    "choose components for new file, simply",
    "picking TEX BIN files to read.",
    "You can also select a particular part of file",
    "to load, and to do this click on spin-ups",
    "at the right of file name.",
    "Next are the meaning of abbreviations:",
    "P1 = (Player) Player Shirt 1",
    "G1 = (GoalKeeper) GoalKeeper Shirt 1",
    "MF = (MiniFlag) MiniFlags",
    "S1 = (Strip) Captain Strip 1",
    "The same is for indexes 2.",
    " ",
] + CREDITS

assert len(MAIN_HELP) == 30 and len(COMPOSER_HELP) == 41

COMPOSE_SUMMARY = (
    "File to make : %s\n\nThis file will be created with those components:\n\n"
    "Players+GoalKeepers Texture Shirt 1 :\t%s [%s]\n"
    "Palette of Players Shirt 1 : \t%s [%s]\n"
    "Players+GoalKeepers Texture Shirt 2 :\t%s [%s]\n"
    "Palette of Players Shirt 2 : \t%s [%s]\n"
    "Palette of GoalKeepers Shirt 1 : \t%s [%s]\n"
    "Palette of GoalKeepers Shirt 2 : \t%s [%s]\n"
    "Captain Strip Palette 1 : %s [%s]\n"
    "Captain Strip Palette 2 : %s [%s]\n"
    "Mini Flags Texture : \t\t%s\n"
    "Mini Flags Palette : \t\t%s [%s]\n"
    "Refree Texture : \t\t\t%s\n\nOK to Proceed?"
)

STRINGS = {
    101: "Infor&mations about Kitloom...",
    102: "Error opening imagefile!\nFile not found!",
    107: "Select the team shirt to be overwritten.",
    108: "Select the team shirt to be read.",
    109: "Select BIN imagefile to edit.",
    110: "Select custom TEX file to insert.",
    111: "Proceed with modification!",
    112: "Show you some important informations about the use of the program.",
    113: "Exit from Kitloom.",
    114: "Kitloom 1.7\nby the Kitloom contributors",
    116: "Make custom shirt!",
    118: "Error inserting a file inside the imagefile.\nProbably imagefile has the filesystem corrupted.",
    119: "Error opening imagefile!\nThe file isn't in a BIN standard compatible format.",
    120: "Error extracting a file inside the imagefile.\nProbably imagefile has the filesystem corrupted.",
    121: "Error reading combo menu.\nSelected position invalid.",
    122: "Select the game to edit.",
    137: "Editing successful!",
    138: "Operation succesfully completed!",
    139: "Invalid Params!",
    140: "Warning, error!",
    141: "ImageFile missing or incorrect!",
    142: "Custom file not specified!",
    173: "Game name : %s\nImagefile name : %s\nTeam to insert : %s\nTEX file name to insert : %s\n"
         "Team shirt to overwrite : %s\nTEX file name to overwrite : %s\n\nProceed with command?",
    176: COMPOSE_SUMMARY,
    177: "#".join(MAIN_HELP),
    178: "#".join(COMPOSER_HELP),
}

# The Info dialog copies a help text into a 2000-byte buffer.
for number in (177, 178):
    assert len(STRINGS[number]) <= 1999, number

out = pathlib.Path(__file__).with_name("strings.json")
out.write_text(json.dumps({str(k): v for k, v in sorted(STRINGS.items())}, indent=1, ensure_ascii=False) + "\n")
