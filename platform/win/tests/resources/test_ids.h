/*
 * Names resource numbers with macros, and holds one plain C declaration.
 */
#ifndef TEST_IDS_H
#define TEST_IDS_H
#define IDS_TAB 1022
#define IDM_EXIT 303
#define TEMPLATE_LAYOUT 1408
int declarations_here_are_ignored(void);
#endif
